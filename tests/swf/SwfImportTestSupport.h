#pragma once
// Shared steps of the import-side tests: fixture movies written by
// tests/tools/swf_fixture.py from a JSON description, read back by the
// object library's reader, and the project palettes they are imported into.

#include "SwfTestSupport.h"

#include "core/geometry/VS_Matrix.h"
#include "core/platform/PL_FileSpecs.h"
#include "document/colour/CM_Palette.h"
#include "document/colour/CM_PaletteList.h"
#include "swf/flaGeometry.h"
#include "swf/flaMovie.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace swfimport {

// Writes the movie the description gives; its path, empty on failure.
inline QString WriteFixture(const QTemporaryDir& folder, const QString& stem, const QByteArray& description)
{
    const QString json = folder.filePath(stem + ".json"), swf = folder.filePath(stem + ".swf");
    QFile out(json);
    if (!out.open(QIODevice::WriteOnly))
        return {};
    out.write(description);
    out.close();
    const swftest::ProcessResult run = swftest::RunProgram(
        "python3", {QString(VZ_SOURCE_ROOT) + "/tests/tools/swf_fixture.py", json, swf});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return run.exitCode == 0 ? swf : QString();
}

// The movie read from the file, every shape decoded.
inline std::unique_ptr<flaMovie> ReadMovie(const QString& path)
{
    auto movie = std::make_unique<flaMovie>();
    EXPECT_TRUE(movie->ReadMovieFromFile(PL_FileSpec(UT_String(path)), nullptr)) << path.toStdString();
    for (flaCharacter* c : movie->GetDictionary()) {
        if (auto* shape = dynamic_cast<flaGeometry*>(c)) {
            EXPECT_TRUE(shape->BuildBloated()) << "shape " << c->GetId();
        }
    }
    return movie;
}

// The movie read from the file, its shapes left as the reader leaves them.
inline std::unique_ptr<flaMovie> ReadMovieUndecoded(const QString& path)
{
    auto movie = std::make_unique<flaMovie>();
    if (!movie->ReadMovieFromFile(PL_FileSpec(UT_String(path)), nullptr))
        return nullptr;
    return movie;
}

inline const flaGeometry* Shape(const flaMovie& movie, int id)
{
    for (flaCharacter* c : movie.GetDictionary())
        if (c->GetId() == id)
            return dynamic_cast<const flaGeometry*>(c);
    return nullptr;
}

// Movie units (1 = the frame's width, y down) to drawing units (5000 to the
// width, y up). The reader leaves a statically placed shape about the frame's
// centre, so no translation is needed.
inline VS_Matrix ImportMatrix(float scale = 5000.0f)
{
    VS_Matrix m;
    m.IdentityMatrix();
    m.Scale(scale, -scale, 1.0f);
    return m;
}

inline std::vector<std::string> ColourNames(const CM_Palette& palette)
{
    std::vector<std::string> names;
    for (const CM_BaseColorObj* c : palette.GetColors())
        names.push_back(c->GetName().utf8());
    return names;
}

inline QByteArray Json(const char* text) { return QByteArray(text); }

} // namespace swfimport
