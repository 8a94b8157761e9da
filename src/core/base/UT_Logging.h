#pragma once
// The program's own diagnostics, one Qt logging category per part. Debug and
// info messages are off unless a rule turns them on, so a program started
// from a terminal prints only its warnings and errors:
//   QT_LOGGING_RULES="vz.startup.debug=true" vzstudio
//   QT_LOGGING_RULES="vz.*.debug=true" vzstudio
// Declared here, the lowest library, so that every library above can log to
// any of them.

#include <QLoggingCategory>

// Start-up and the working document's set-up, step by step.
Q_DECLARE_LOGGING_CATEGORY(lcStartup)
// Start-up marks with the steady clock's nanoseconds (info level), read by
// the start-up benchmark.
Q_DECLARE_LOGGING_CATEGORY(lcStartupTiming)
// Preferences, skins and locales.
Q_DECLARE_LOGGING_CATEGORY(lcSettings)
// File specifications, the unzip cache and the instance files.
Q_DECLARE_LOGGING_CATEGORY(lcFiles)
// The disk and memory caches and the objects they swap out and in.
Q_DECLARE_LOGGING_CATEGORY(lcCache)
// The document model: drawings' files, textures.
Q_DECLARE_LOGGING_CATEGORY(lcDocument)
// The template library's folders.
Q_DECLARE_LOGGING_CATEGORY(lcLibrary)
// Text layout and fonts.
Q_DECLARE_LOGGING_CATEGORY(lcText)
// Vector geometry (triangulation).
Q_DECLARE_LOGGING_CATEGORY(lcVector)
// The canvas and its recorded objects.
Q_DECLARE_LOGGING_CATEGORY(lcCanvas)
// Pointer and key events as the drawing views receive them and pass them on.
Q_DECLARE_LOGGING_CATEGORY(lcInput)
// The widget kit, dialogs and style sheets.
Q_DECLARE_LOGGING_CATEGORY(lcGui)
// Cursors as they are made.
Q_DECLARE_LOGGING_CATEGORY(lcCursor)
// Window layouts.
Q_DECLARE_LOGGING_CATEGORY(lcWorkspace)
// Panels and their forms.
Q_DECLARE_LOGGING_CATEGORY(lcPanels)
// The drawing tools and their undo steps.
Q_DECLARE_LOGGING_CATEGORY(lcTools)
// SWF export.
Q_DECLARE_LOGGING_CATEGORY(lcSwfExport)
// SWF reading and writing below the exporter and importer.
Q_DECLARE_LOGGING_CATEGORY(lcSwf)
// Movie, PDF, HTML and web exports.
Q_DECLARE_LOGGING_CATEGORY(lcExport)
// Importers and their plug-ins.
Q_DECLARE_LOGGING_CATEGORY(lcImport)
// Playback and sound.
Q_DECLARE_LOGGING_CATEGORY(lcMedia)
// Capture devices and their drivers.
Q_DECLARE_LOGGING_CATEGORY(lcAcquisition)
// The scanner session's exchanges.
Q_DECLARE_LOGGING_CATEGORY(lcTwain)
// Web messages: requests, replies and failed checks of what the server sent.
Q_DECLARE_LOGGING_CATEGORY(lcWebMessages)
