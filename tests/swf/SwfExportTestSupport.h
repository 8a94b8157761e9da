#pragma once
// Shared steps of the export-side tests: a movie written to a file by the
// object library's writer and read back by swf-parser (tests/swf/node).

#include "SwfTestSupport.h"

#include "core/platform/PL_FileSpecs.h"
#include "swf/flaMovie.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace swfexport {

// Writes the movie uncompressed at its own frame width; false when not written.
inline bool WriteMovie(flaMovie& movie, const QString& path, flaDump::SizeCallback* callback = nullptr)
{
    int width = 0, height = 0;
    movie.GetFrameSize(width, height);
    flaDump dump(width, callback);
    bool compress = false;
    return movie.DumpMovieToFile(PL_FileSpec(UT_String(path)), dump, compress);
}

inline QJsonObject NodeRead(const QString& path)
{
    const swftest::ProcessResult node =
        swftest::RunProgram("node", {QString(VZ_SOURCE_ROOT) + "/tests/swf/node/read_swf.mjs", path});
    EXPECT_EQ(node.exitCode, 0) << node.err
                                << "\n(the readers are installed by `npm ci` in tests/swf/node: see scripts/deps.sh)";
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(node.out), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << node.out.substr(0, 300);
    return document.object();
}

inline std::vector<std::string> Names(const QJsonArray& items, const char* key)
{
    std::vector<std::string> names;
    for (const QJsonValue& item : items)
        names.push_back(item.toObject().value(key).toString().toStdString());
    return names;
}

// The tags whose name is given, in order.
inline std::vector<QJsonObject> TagsNamed(const QJsonObject& movie, const char* name)
{
    std::vector<QJsonObject> found;
    for (const QJsonValue& t : movie["tags"].toArray())
        if (t.toObject()["tagName"].toString() == name)
            found.push_back(t.toObject());
    return found;
}

} // namespace swfexport
