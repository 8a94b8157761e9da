# What a cold build costs, and where it is cut. vz_speed_up_build(), called
# once after every target exists, gives
#   - each library of ours on the widgets (a shared library linking
#     Qt6::Widgets, of VZ_PCH_MIN_SOURCES C++ files or more) a precompiled
#     header of the standard and toolkit headers most of its files include:
#     a fifth less processor time on those files. Below the widgets a file
#     includes far less than such a header, and loading it cost a sample of
#     the document library's files a third more than it saved. The fuzz
#     build (clang) precompiles the same headers for the same libraries, as
#     scripts/clang_syntax.py does when it checks the sources with clang.
#   - the code of the tests (every target defined under tests/ and fuzz/ in a
#     test build) no optimisation and line tables only (VZ_LIGHT_TEST_CODE):
#     the libraries they test keep the build's flags, so what runs long still
#     runs optimised, and the sanitizers' reports keep their file and line.
#     With the sanitizers on, test code keeps AddressSanitizer only.
#     Test files then spend two thirds of their compile parsing the standard
#     library, the toolkit and GoogleTest, so they share one precompiled
#     header of those (VZ_TEST_PCH).
#   - the test programs and, in a test build, the libraries unity builds
#     (below). The other builds compile the libraries file by file, as the
#     fuzz build and scripts/clang_syntax.py do.
# New libraries and test programs need nothing: every target is found here.
option(VZ_PCH "Precompile the standard and toolkit headers of our widget libraries (gcc)" ON)
set(VZ_PCH_MIN_SOURCES 6 CACHE STRING "Fewest C++ files for a target of its own precompiled header")

set(VZ_PCH_CORE_HEADERS
    <algorithm> <cmath> <cstdint> <cstring> <functional> <list> <map> <memory> <set>
    <stdexcept> <string> <utility> <vector>
    <QtCore/QByteArray> <QtCore/QCoreApplication> <QtCore/QDir> <QtCore/QFile> <QtCore/QFileInfo>
    <QtCore/QObject> <QtCore/QPointer> <QtCore/QString> <QtCore/QStringList> <QtCore/QTimer>
    <QtGui/QColor> <QtGui/QImage> <QtGui/QPainter> <QtGui/QPixmap>)
set(VZ_PCH_WIDGETS_HEADERS
    <QtGui/QKeyEvent> <QtGui/QMouseEvent>
    <QtWidgets/QApplication> <QtWidgets/QBoxLayout> <QtWidgets/QCheckBox> <QtWidgets/QComboBox>
    <QtWidgets/QDialog> <QtWidgets/QLabel> <QtWidgets/QLineEdit> <QtWidgets/QMainWindow>
    <QtWidgets/QMenu> <QtWidgets/QPushButton> <QtWidgets/QToolButton> <QtWidgets/QWidget>)

option(VZ_LIGHT_TEST_CODE "Compile test code with -O0 -g1 (the libraries keep the build's flags)" ON)
option(VZ_TEST_PCH "One precompiled header of GoogleTest, the standard and toolkit headers for the test code (gcc)" ON)
set(VZ_PCH_TEST_HEADERS <gtest/gtest.h>)

# Every test program of more than one file is a unity build: its files are
# joined eight to a compile, so the inline code of the toolkit, GoogleTest
# and our headers that every file instantiates is compiled once a batch, not
# once a file (59 % less processor time on a batch of the document tests,
# with the precompiled header and light flags above already in place). A
# file whose file-local names clash with another's (anonymous namespaces,
# static helpers of the same name) is listed in VZ_UNITY_SKIP and compiles
# alone; adding a test file can shift the batches, so a clash that appears
# later is mended the same way (or the helper renamed).
# VZ_UNITY_TEST_BATCH_SIZE=16 cost a quarter less processor time on the first
# two batches of test_scenetools (26 s against 35 s), but at 16 files clash in
# 16 batches of 13 test programs (document, vector, views, bitmap, canvas...).
option(VZ_UNITY "Compile the test programs, and the libraries of a test build, as unity builds" ON)
set(VZ_UNITY_TEST_BATCH_SIZE 8 CACHE STRING "Files joined to a compile in the test programs' unity builds")
set(VZ_UNITY_SKIP
    # File-local names clashing with another file of their batch, or the X11
    # headers, whose macros Status, Bool, Cursor and None break the files after.
    tests/acceptance/driver/AcX11.cpp
    tests/acceptance/journeys/test_LibraryWindow.cpp
    tests/acceptance/journeys/test_MovieImport.cpp
    tests/acquisition/test_PixelData.cpp
    tests/acquisition/test_PluginContract.cpp
    tests/app/program/test_WindowStartPageOverProject.cpp
    tests/app/program/test_WindowToolIcons.cpp
    tests/app/workspace/test_LayoutFileFullDisk.cpp
    tests/bitmap/test_KeyingFilters.cpp
    tests/bitmap/test_RunLength.cpp
    tests/canvas/gl/test_CanvasGLReplay.cpp
    tests/canvas/test_CanvasCGFrameMemo.cpp
    tests/canvas/test_CanvasCGKeptFrame.cpp
    tests/canvas/test_SoftwareRasterCairo.cpp
    tests/canvas/test_SoftwareRasterCanvas.cpp
    tests/canvas/test_SoftwareRasterGolden.cpp
    tests/canvas/test_SoftwareRasterRows.cpp
    tests/canvas/test_SoftwareRasterSampling.cpp
    tests/canvas/test_SoftwareRasterStrokeGroup.cpp
    tests/canvas/test_SoftwareRasterStrokeRows.cpp
    tests/canvas/test_displaylist.cpp
    tests/colour/test_FavoriteColor.cpp
    tests/colour/test_WindowColorPicker.cpp
    tests/core/test_Prefs.cpp
    tests/core/test_Resources.cpp
    tests/core/test_StoreStreams.cpp
    tests/core/test_String.cpp
    tests/core/test_FullDiskStores.cpp
    tests/document/test_Drawings.cpp
    tests/document/test_ElementTransform.cpp
    tests/document/test_Palette.cpp
    tests/document/test_SoundData.cpp
    tests/document/test_TemplateFile.cpp
    tests/document/test_TextureFullDisk.cpp
    tests/edittools/test_SelectionTransform.cpp
    tests/export/test_EX_ExportDialogWindow.cpp
    tests/export/test_EX_ExportPrinterDlg.cpp
    tests/export/test_EX_FlashExporter.cpp
    tests/export/test_EX_MovieExporter.cpp
    tests/export/test_ExportFullDisk.cpp
    tests/export/web/test_EX_UploadWindows.cpp
    tests/exposuresheet/grid/test_WindowGridDropTable.cpp
    tests/exposuresheet/insert/test_WindowInsertSound.cpp
    tests/gui/XTestDriver.cpp
    tests/gui/test_WindowDocking.cpp
    tests/gui/test_WindowStateRecords.cpp
    tests/gui/toolbars/test_WindowToolbars.cpp
    tests/import/test_FileListImports.cpp
    tests/import/test_GeneralFileImporter.cpp
    tests/import/test_LayeredImageReader.cpp
    tests/media/editor/test_SoundEditorDrags.cpp
    tests/media/editor/test_SoundEditorStrips.cpp
    tests/media/editor/test_WaveDrawing.cpp
    tests/media/lipsync/test_LipsyncDecoder.cpp
    tests/media/test_MovieClipImport.cpp
    tests/media/test_MovieExport.cpp
    tests/motion/test_PegSequence.cpp
    tests/panels/scene/XShiftKey.cpp
    tests/panels/scene/test_SplineForms.cpp
    tests/panels/scene/test_WindowElementPanel.cpp
    tests/panels/scene/test_WindowPegPanel.cpp
    tests/panels/test_FunctionDescription.cpp
    tests/panels/test_WindowCurveOperations.cpp
    tests/panels/test_WindowFunctionEditor.cpp
    tests/render/gl/test_FrameRendererParity.cpp
    tests/render/gl/test_ImageCanvases.cpp
    tests/render/gl/test_OverlayCanvasGL.cpp
    tests/render/gl/test_RenderCanvases.cpp
    tests/render/gl/test_SceneGizmoCanvases.cpp
    tests/render/gl/test_SceneReference.cpp
    tests/render/test_Decorators.cpp
    tests/render/test_MediaDecorators.cpp
    tests/render/test_SceneGizmos.cpp
    tests/render/test_SceneRenderer.cpp
    tests/render/test_TextDrawer.cpp
    tests/scenetools/gl/test_ScaleShadowToolsWindow.cpp
    tests/scenetools/gl/test_ScenePickingWindow.cpp
    tests/scenetools/test_ElementCommands.cpp
    tests/scenetools/test_ScenePicking.cpp
    tests/scenetools/transform/test_TransformToolRules.cpp
    tests/sheetcommands/test_DropCells.cpp
    tests/sheetcommands/window/XKeys.cpp
    tests/support/EditorFixture.cpp
    tests/swf/test_FL_ExportDrawing.cpp
    tests/swf/test_FL_ExportMatrix.cpp
    tests/swf/test_FL_FlashExport.cpp
    tests/swf/test_FL_ImportBitmap.cpp
    tests/swf/test_FL_ImportRoundTrip.cpp
    tests/swf/test_FL_ImportShapes.cpp
    tests/swf/test_FL_ImportSound.cpp
    tests/swf/test_FL_ImportStructure.cpp
    tests/swf/test_FL_Preloader.cpp
    tests/swf/test_SwfAdpcmFfmpeg.cpp
    tests/swf/test_SwfMovieReadBack.cpp
    tests/swf/test_SwfReadBack.cpp
    tests/swf/test_flaActions.cpp
    tests/swf/test_flaBitmaps.cpp
    tests/swf/test_flaDump.cpp
    tests/swf/test_flaGeometry.cpp
    tests/swf/test_flaMovieWriter.cpp
    tests/swf/test_flaPalette.cpp
    tests/swf/test_flaText.cpp
    tests/timeline/clipboard/test_WindowTimelineInsertCells.cpp
    tests/timeline/drops/test_TrackDrops.cpp
    tests/timeline/edits/test_BarEdits.cpp
    tests/timeline/panel/test_LayersControlDrops.cpp
    tests/timeline/views/test_RulerAndZoom.cpp
    tests/timeline/views/test_WindowTracksView.cpp
    tests/timeline/window/test_WindowLayerRows.cpp
    tests/vector/test_BezierPaths.cpp
    tests/vector/test_ColorReferences.cpp
    tests/vector/test_GeometryValues.cpp
    tests/vector/test_PageStyles.cpp
    tests/vector/test_Pages.cpp
    tests/vector/test_PenStyles.cpp
    tests/vector/test_Triangulation.cpp
    tests/views/gl/drawtools/test_BrushCommitFrame.cpp
    tests/views/gl/drawtools/test_BrushReplayCache.cpp
    tests/views/gl/drawtools/test_BrushTool.cpp
    tests/views/gl/drawtools/test_ConvertCommands.cpp
    tests/views/gl/drawtools/test_Dropper.cpp
    tests/views/gl/drawtools/test_EraserTool.cpp
    tests/views/gl/drawtools/test_ExtractCentreLine.cpp
    tests/views/gl/drawtools/test_FeatherEdges.cpp
    tests/views/gl/drawtools/test_PencilToBrush.cpp
    tests/views/gl/drawtools/test_PencilTool.cpp
    tests/views/gl/drawtools/test_ShapeTools.cpp
    tests/views/gl/drawtools/test_StrokeTools.cpp
    tests/views/gl/drawtools/test_ViewTools.cpp
    tests/views/gl/edittools/test_BaseSelectionTool.cpp
    tests/views/gl/edittools/test_ContourEditingAnchors.cpp
    tests/views/gl/edittools/test_ContourEditingDrags.cpp
    tests/views/gl/edittools/test_ContourEditingTool.cpp
    tests/views/gl/edittools/test_CutterToolWindow.cpp
    tests/views/gl/edittools/test_DrawingClipboard.cpp
    tests/views/gl/edittools/test_DrawingCommands.cpp
    tests/views/gl/edittools/test_EditTransformTool.cpp
    tests/views/gl/edittools/test_FrontMostPick.cpp
    tests/views/gl/edittools/test_LatticeTool.cpp
    tests/views/gl/edittools/test_ObjectManipulatorWindow.cpp
    tests/views/gl/edittools/test_RepositionAllTool.cpp
    tests/views/gl/edittools/test_SelectTool.cpp
    tests/views/gl/edittools/test_SelectToolPaste.cpp
    tests/views/gl/edittools/test_SelectToolStyles.cpp
    tests/views/gl/test_CanvasWidgets.cpp
    tests/views/gl/test_DrawingView.cpp
    tests/views/gl/test_EditorFixture.cpp
    tests/views/gl/test_HostWindow.cpp
    tests/views/gl/test_LevelModifier.cpp
    tests/views/gl/test_OverlayWindow.cpp
    tests/views/gl/test_PaintTool.cpp
    tests/views/gl/test_PolylineTool.cpp
    tests/views/gl/test_TextSwapCommand.cpp
    tests/views/gl/test_TextTool.cpp
    tests/views/test_ToolActions.cpp
    tests/webmessages/test_WebMessageProvider.cpp)
# Library files whose file-local names clash with another file of their batch
# (the libraries of a test build are unity builds too: a third less processor
# time on a batch of the widget libraries' files).
list(APPEND VZ_UNITY_SKIP
    src/core/settings/UT_ConfigCore.cpp
    src/panels/scenes/SQ_Install.cpp
    src/bitmap/BM_VectorServices.cpp
    src/timeline/document/TL_TimelineCommandHandlerQT_Cells.cpp
    src/scenetools/tools/SP_CanvasTool.cpp
    src/scenetools/DC_UpdateCameraCommand.cpp
    src/panels/controls/CToolsDlg.cpp
    src/export/dialogs/EX_FlashSettingsDialog.cpp
    src/drawtools/convert/DT_TracePass.cpp
    src/core/settings/UT_SkinsManager.cpp
    src/canvas/software/SR_Polygon.cpp
    src/bitmap/BM_RasterUtil.cpp
    src/app/editors/VZSApplicationPanels.cpp
    src/exposuresheet/window/CDopeSheetViewOperations.cpp
    src/drawtools/text/DT_TextTool.cpp
    src/drawtools/paint/DT_PaintToolRows.cpp
    src/timeline/document/TL_TimelineCommandHandlerQT_Elements.cpp
    src/scenetools/skew/SP_CanvasSkewTool.cpp
    src/panels/scene/CSplineTabDlg.cpp
    src/panels/effects/FXUI_DropShadow.cpp
    src/library/browser/TB_RightListCtrl.cpp
    src/exposuresheet/insert/DS_InsertOperations.cpp
    src/export/web/EX_WebExporter.cpp
    src/export/dialogs/EX_ExportSnapshotDlg.cpp
    src/edittools/select/DT_SelectToolStyles.cpp
    src/edittools/perspective/DT_LatticeTool.cpp
    src/edittools/manipulators/DT_TransformManipulator.cpp
    src/drawtools/polyline/DT_PolylineToolRows.cpp
    src/drawtools/feather/DT_EdgeSoftener.cpp
    src/app/document/VZSDocument.cpp
    src/views/undo/DT_VectorDrawingCommand.cpp
    src/views/tools/DT_DrawingToolManagerSettings.cpp
    src/views/tools/DT_DrawingToolManagerEdit.cpp
    src/views/tools/DT_DrawingToolManagerDispatch.cpp
    src/views/host/CScrollDrawViewDrops.cpp
    src/timeline/layers/TL_TrackDrawing.cpp
    src/timeline/edits/TL_WebVorlLayerList_Import.cpp
    src/timeline/edits/TL_WebVorlLayerList_Elements.cpp
    src/timeline/document/TL_TimelineCommandHandlerQT_View.cpp
    src/timeline/document/TL_TimelineCommandHandlerQT_Selection.cpp
    src/timeline/document/TL_TimelineCommandHandlerQT_Layers.cpp
    src/timeline/document/TL_TimelineCommandHandlerQT_Display.cpp
    src/swf/flaWriteMovie.cpp
    src/swf/flaText.cpp
    src/swf/flaSprite.cpp
    src/swf/flaSound.cpp
    src/sheetcommands/dragdrop/DD_FileDragAdapter.cpp
    src/sheetcommands/dragdrop/DC_SheetCommandMaker.cpp
    src/scenetools/transform/SP_TransformToolHandles.cpp
    src/scenetools/transform/SP_CanvasTransformTool.cpp
    src/scenetools/scale/SP_CanvasScaleTool.cpp
    src/scenetools/motion/SP_CanvasControlPointTool.cpp
    src/scenetools/commands/DC_InteractiveSelectCommand.cpp
    src/scenetools/commands/DC_InteractiveScaleCommand.cpp
    src/scenetools/SP_Keyframe.cpp
    src/scenetools/DC_UpdatePegCommand.cpp
    src/panels/scene/CScenePanelStack.cpp
    src/panels/scene/CPegTabDlg.cpp
    src/panels/scene/CElementTabDlg.cpp
    src/panels/pens/GTL_ShapeComboBox.cpp
    src/panels/pens/CPenStyleEditorDlg.cpp
    src/panels/pens/CPenSizeListBox.cpp
    src/panels/fonts/FUI_FontTabDlg.cpp
    src/panels/effects/FXUI_ColorTransform.cpp
    src/panels/editor/CFunctionEditorEdits.cpp
    src/media/editor/SE_SingleWaveView.cpp
    src/media/MMX_QuickTimePlaybackDlg.cpp
    src/library/browser/TB_RightListCtrlCommands.cpp
    src/library/browser/TB_LeftTreeCtrl.cpp
    src/library/browser/TB_Frame.cpp
    src/library/artlibrary/TB_CategoriesSelector.cpp
    src/import/vectorize/IM_BmpVectorizeImpl.cpp
    src/import/plugins/IM_DrawingFactoryImpl_Run.cpp
    src/import/plugins/IM_DrawingFactoryImpl.cpp
    src/exposuresheet/operations/DS_ClipboardDragOperations.cpp
    src/exposuresheet/dialogs/DS_ImportVectorizeDlg.cpp
    src/exposuresheet/dialogs/DS_ImportKeyingDlg.cpp
    src/exposuresheet/dialogs/DS_ElementDialogs.cpp
    src/exposuresheet/dialogs/DS_CellDialogs.cpp
    src/export/web/EX_YouTubeExporter.cpp
    src/export/movie/EX_FlashExporter.cpp
    src/export/dialogs/EX_MovieSettingsDialog.cpp
    src/export/dialogs/EX_ExportDialog.cpp
    src/export/EX_SnapshotExporter.cpp
    src/export/EX_QuickTimeExporter.cpp
    src/export/EX_ExportComponents.cpp
    src/edittools/select/DT_SelectTool.cpp
    src/edittools/reposition/DT_RepositionAllDrawingTool.cpp
    src/edittools/perspective/DT_SelectableLatticeManipulator.cpp
    src/edittools/manipulators/DT_SelectionManipulator.cpp
    src/edittools/manipulators/DT_SelectableObjectManipulator.cpp
    src/edittools/cutter/DT_CutterToolClipboard.cpp
    src/edittools/cutter/DT_CutterTool.cpp
    src/edittools/contour/DT_ContourEditingToolDrag.cpp
    src/edittools/contour/DT_ContourEditingToolAnchors.cpp
    src/drawtools/unpainted/DT_PaintUnpaintedTool.cpp
    src/drawtools/text/DT_TextAccess.cpp
    src/drawtools/stroke/DT_StrokeToolRows.cpp
    src/drawtools/stroke/DT_StrokeTool.cpp
    src/drawtools/shapes/DT_RectTool.cpp
    src/drawtools/pencil/DT_PenTool.cpp
    src/drawtools/paint/DT_BasePaintTool.cpp
    src/drawtools/convert/DT_PencilToBrush.cpp
    src/drawtools/closegap/DT_CloseGapTool.cpp
    src/drawtools/centreline/DT_CenterLineExtractor.cpp
    src/drawtools/brush/DT_BrushTool.cpp
    src/drawtools/brush/DT_BrushSelectionTool.cpp
    src/colour/panels/CUI_ColorDlg.cpp
    src/colour/palette/CUI_TintOffsetDlg.cpp
    src/colour/palette/CUI_TexturePropertiesDlg.cpp
    src/colour/palette/CUI_ColorListBox.cpp
    src/app/workspace/TUI_LayoutManagerMacImpl.cpp
    src/app/workspace/TUI_LayoutManagerInterface.cpp
    src/app/startup/SU_ProjectWizard.cpp
    src/app/startup/SU_PageFormatDlg.cpp
    src/app/shell/MainApplicationDocument.cpp
    src/app/commands/MainApplication_Playback.cpp
    src/acquisition/capture/IA_ImageAcquisitionWindow.cpp
    src/acquisition/capture/IA_ImageAcquisitionControler.cpp
    src/gui/toolbars/RM_GuiResource_ToolBars.cpp
    src/gui/fields/GUT_Coordinate.cpp
    src/render/scene/SP_PegDrawingObj.cpp
    src/render/GR_LayerRendererStrokes.cpp
    src/motion/AS_CommonPegLevel.cpp
    src/vector/geometry/GR_BezierPathIntersections.cpp
    src/vector/geometry/GR_Segment2d.cpp
    src/vector/geometry/GR_BezierPath2d.cpp
    src/vector/centreline/GR_TriangleIOWrapper.cpp
    src/document/templates/TB_VorlZaskTemplate.cpp
    src/document/templates/TB_TemplateNode.cpp
    src/document/templates/TB_TemplateMgr.cpp
    src/document/templates/TB_TemplateFile.cpp
    src/document/storage/DB_SaveLog.cpp
    src/document/project/CDopeSheetObj.cpp
    src/document/project/CDatabaseManager.cpp
    src/document/media/AS_MediaObj.cpp
    src/document/elements/FX_Effects.cpp
    )

function(_vz_unity target)
  if(NOT VZ_UNITY)
    return()
  endif()
  _vz_is_test_code(${target} test_code)
  if(test_code)
    set(size ${VZ_UNITY_TEST_BATCH_SIZE})
  else()
    set(size 8)
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${size})
  # A joined file is "included": gcc would warn on every fixture of an
  # anonymous namespace as if it were in a header.
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
  foreach(f IN LISTS VZ_UNITY_SKIP)
    set_source_files_properties(${PROJECT_SOURCE_DIR}/${f} TARGET_DIRECTORY ${target}
                                PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()

# The headers as entries for C++ files alone (C files of a target get none).
function(_vz_cxx_only out)
  set(entries)
  foreach(h IN LISTS ARGN)
    string(REGEX REPLACE ">$" "$<ANGLE-R>" h "${h}")
    list(APPEND entries "$<$<COMPILE_LANGUAGE:CXX>:${h}>")
  endforeach()
  set(${out} ${entries} PARENT_SCOPE)
endfunction()

function(_vz_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _vz_targets_below(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(_vz_cxx_source_count target out)
  get_target_property(srcs ${target} SOURCES)
  list(FILTER srcs INCLUDE REGEX "\\.(cpp|cc|cxx)$")
  list(LENGTH srcs n)
  set(${out} ${n} PARENT_SCOPE)
endfunction()

# True when <target> links <item> directly or through the libraries of ours it links.
function(_vz_links target item out)
  set(todo ${target})
  set(seen)
  set(found FALSE)
  while(todo)
    list(POP_FRONT todo t)
    if(t IN_LIST seen OR NOT TARGET ${t})
      continue()
    endif()
    list(APPEND seen ${t})
    get_target_property(libs ${t} LINK_LIBRARIES)
    if(libs)
      if(item IN_LIST libs)
        set(found TRUE)
        break()
      endif()
      list(APPEND todo ${libs})
    endif()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# True for a target that compiles code: test code is any such target defined
# under tests/ or fuzz/.
function(_vz_is_test_code target out)
  set(${out} FALSE PARENT_SCOPE)
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|OBJECT_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY)$")
    return()
  endif()
  get_target_property(dir ${target} SOURCE_DIR)
  if(dir MATCHES "^${PROJECT_SOURCE_DIR}/(tests|fuzz)(/|$)")
    set(${out} TRUE PARENT_SCOPE)
  endif()
endfunction()

# In a test build, the test code light and sharing one precompiled header.
function(_vz_light_test_code targets)
  if(NOT VZ_BUILD_TESTS OR VZ_FUZZ OR NOT VZ_LIGHT_TEST_CODE)
    return()
  endif()
  set(light $<$<COMPILE_LANGUAGE:CXX>:-O0> $<$<COMPILE_LANGUAGE:CXX>:-g1>)
  if(VZ_SANITIZE)
    # The undefined-behaviour checks are for the libraries under test; in the
    # test code they cost a third of its compile (a batch of the sheet tests:
    # 34 s with them, 21.5 s with AddressSanitizer alone). AddressSanitizer
    # stays: a test's own stack and heap must be guarded for the library
    # code that reads them.
    list(APPEND light $<$<COMPILE_LANGUAGE:CXX>:-fno-sanitize=undefined,float-cast-overflow>)
  endif()
  set(pch FALSE)
  if(VZ_TEST_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # Each header is built once, by a target of its own with the same flags,
    # and reused by the test targets (REUSE_FROM needs matching flags): one
    # with GoogleTest for the test programs, one without for the rest.
    _vz_cxx_only(qt_entries ${VZ_PCH_CORE_HEADERS} ${VZ_PCH_WIDGETS_HEADERS})
    _vz_cxx_only(gtest_entries ${VZ_PCH_TEST_HEADERS})
    foreach(anchor_target IN ITEMS vz_test_pch vz_test_qt_pch)
      set(anchor ${CMAKE_BINARY_DIR}/${anchor_target}.cpp)
      if(NOT EXISTS ${anchor})
        file(WRITE ${anchor} "// Anchors a precompiled header of the test code.\n")
      endif()
      add_library(${anchor_target} OBJECT ${anchor})
      target_link_libraries(${anchor_target} PRIVATE Qt6::Widgets)
      target_compile_options(${anchor_target} PRIVATE ${light})
    endforeach()
    target_link_libraries(vz_test_pch PRIVATE GTest::gtest)
    target_precompile_headers(vz_test_pch PRIVATE ${qt_entries} ${gtest_entries})
    target_precompile_headers(vz_test_qt_pch PRIVATE ${qt_entries})
    set(pch TRUE)
  endif()
  foreach(t IN LISTS targets)
    _vz_is_test_code(${t} test_code)
    if(NOT test_code)
      continue()
    endif()
    target_compile_options(${t} PRIVATE ${light})
    _vz_cxx_source_count(${t} n)
    if(NOT pch OR n EQUAL 0)
      continue()
    endif()
    # gcc takes a header only where the toolkit's (and GoogleTest's) macros
    # are defined as they were for it.
    _vz_links(${t} Qt6::Widgets widgets)
    _vz_links(${t} GTest::gtest gtest)
    if(widgets AND gtest)
      target_precompile_headers(${t} REUSE_FROM vz_test_pch)
    elseif(widgets)
      target_precompile_headers(${t} REUSE_FROM vz_test_qt_pch)
    endif()
  endforeach()
endfunction()

function(vz_speed_up_build)
  _vz_targets_below(${PROJECT_SOURCE_DIR} targets)
  if(VZ_BUILD_TESTS AND NOT VZ_FUZZ)
    foreach(t IN LISTS targets)
      _vz_is_test_code(${t} test_code)
      get_target_property(type ${t} TYPE)
      _vz_cxx_source_count(${t} n)
      if(test_code AND type STREQUAL "EXECUTABLE" AND n GREATER 1)
        _vz_unity(${t})
      elseif(NOT test_code AND t MATCHES "^vz_" AND type MATCHES "^(SHARED|STATIC)_LIBRARY$" AND n GREATER 1)
        _vz_unity(${t})
      endif()
    endforeach()
  endif()
  _vz_light_test_code("${targets}")
  if(NOT VZ_PCH OR NOT CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$")
    return()
  endif()
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    _vz_is_test_code(${t} test_code)
    if(type STREQUAL "SHARED_LIBRARY" AND t MATCHES "^vz_" AND NOT test_code)
      _vz_cxx_source_count(${t} n)
      if(n LESS VZ_PCH_MIN_SOURCES)
        continue()
      endif()
      # Below the widgets the header costs most files more than it saves.
      _vz_links(${t} Qt6::Widgets widgets)
      if(NOT widgets)
        continue()
      endif()
      _vz_cxx_only(entries ${VZ_PCH_CORE_HEADERS} ${VZ_PCH_WIDGETS_HEADERS})
      target_precompile_headers(${t} PRIVATE ${entries})
    endif()
  endforeach()
endfunction()
