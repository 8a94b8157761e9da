/*
 * Keeps the texture images that colours paint with, one per style, and moves them between image
 * files, project records and the canvas registry. A CM_Texture maps each style to a
 * CM_TextureData, which pairs a tiling flag with a shared CM_ShareTextureData; copies of the pair
 * share that image. The shared object owns a CM_TextureImage and a canvas id, and registers the
 * pixels under that id once they are set. Storing writes either a file name in the project's
 * "Textures" folder or the bytes inline, and loading falls back to a placeholder and a warning
 * when no pixels can be found.
 */
#include "document/colour/CM_Texture.h"

#include "core/base/UT_Logging.h"
#include "core/store/CPersistentType.h"
#include "core/platform/PL_ImageReader.h"
#include "core/settings/PR_Preferences.h"
#include "document/colour/CM_ProjectContext.h"
#include "document/colour/CM_Tint.h"
#include "document/storage/DB_SaveLog.h"
#include "document/colour/CM_CanvasRegistry.h"

#include <QBuffer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QSaveFile>

// The class id 125 is repeated as a literal in the operator>> of CM_TextureData, which refuses any
// other id; the two must stay equal.
VZ_PERSISTENT_TYPE(CM_ShareTextureData, 125, "CM_ShareTextureData");
VZ_PERSISTENT_TYPE(CM_Texture, 124, "CM_Texture");

namespace {

const char kTexturesFolder[] = "Textures";

// Texture images come from files and records alike: decoded as any other
// image the program reads, within the size of one bitmap.
bool decode(PL_ImageReader&& reader, QImage& image)
{
    // Every result other than kDecoded counts as failure, an image over the size preference
    // included; callers then keep or replace their image themselves.
    return reader.Read(image, static_cast<unsigned long long>(PR_Preferences::GetMaximumSingleBitmapSize())) ==
           PL_ImageReader::kDecoded;
}

// The project's "Textures" folder; empty without a project folder.
QString TexturesFolder()
{
    // Without an open project there is no folder. Store takes the empty result as the sign to
    // write inline, and the load paths as the sign that there is no file to look for.
    if (!CM_ProjectContext::_instance)
        return QString();
    const QString root = CM_ProjectContext::_instance->GetRootDirectory().ToQString();
    if (root.isEmpty())
        return QString();
    return QDir(root).filePath(kTexturesFolder);
}

UT_String MissingText()
{
    return UT_LoadString(UT_String("Texture image file was not found."), nullptr);
}

} // namespace

// ---- CM_TextureImage ----

bool CM_TextureImage::IsBareFileName(const UT_String& name)
{
    // Names read from a record are joined to the "Textures" folder, so a name must not lead
    // elsewhere: "wood.png" passes, while "..", "a/b.png" and "a\b.png" are refused. Both
    // separators are refused on every platform, because a project may be opened on another one.
    if (name.empty() || name == "." || name == "..")
        return false;
    for (unsigned short u : name)
        if (u == '/' || u == '\\' || u == 0)
            return false;
    return true;
}

QImage CM_TextureImage::Placeholder()
{
    QImage image(32, 32, QImage::Format_RGBA8888);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // True in the top left and bottom right quarters: at (0, 0) both tests are true, at
            // (20, 20) both are false, and either way they are equal. The other two quarters are
            // fully transparent white.
            const bool red = (x < 16) == (y < 16);
            image.setPixelColor(x, y, red ? QColor(255, 0, 0, 255) : QColor(255, 255, 255, 0));
        }
    return image;
}

bool CM_TextureImage::LoadFile(const PL_FileSpec& file)
{
    const QString path = file.GetFilePath().ToQString();
    QImage image;
    // The members are set only after a successful decode, so a failed load leaves the earlier
    // image, name and source as they were.
    if (path.isEmpty() || !decode(PL_ImageReader(path), image))
        return false;
    m_image = image;
    m_source = file.GetFilePath();
    m_name = file.GetName(true);
    m_missing = false;
    return true;
}

void CM_TextureImage::Assign(const QImage& image)
{
    m_image = image;
    // With no source, FileBytes encodes these pixels instead of reading the file of an earlier
    // image.
    m_source.clear();
    // The id in the name keeps images that came without a file from sharing one file name in the
    // "Textures" folder.
    m_name = UT_String("Texture-") + UT_Id().AsString() + ".png";
    m_missing = false;
}

void CM_TextureImage::SetMissing(const UT_String& path, const UT_String& name)
{
    m_image = Placeholder();
    m_source = path;
    m_name = name;
    m_missing = true;
}

QByteArray CM_TextureImage::FileBytes() const
{
    // The source file's own bytes are preferred, so a JPEG stays a JPEG under its name and is not
    // encoded anew. When the file cannot be opened, the pixels in memory are written as PNG
    // instead.
    if (!m_source.empty()) {
        QFile f(m_source.ToQString());
        if (f.open(QIODevice::ReadOnly))
            return f.readAll();
    }
    // The placeholder must never be written out as if it were the texture; an empty array tells
    // Save to write nothing and StoreRecord to store a zero length.
    if (m_missing || m_image.isNull())
        return QByteArray();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    m_image.save(&buffer, "PNG");
    return bytes;
}

bool CM_TextureImage::Save(const PL_FileSpec& file) const
{
    const QString target = file.GetFilePath().ToQString();
    // Nothing to do when the image already lies at the target. The existence test is needed
    // because canonicalFilePath is empty for a file that does not exist, so two absent files would
    // compare equal.
    if (!m_source.empty() && QFileInfo(m_source.ToQString()).canonicalFilePath() == QFileInfo(target).canonicalFilePath() &&
        QFileInfo::exists(target))
        return true;
    const QByteArray bytes = FileBytes();
    // Returns before the target is opened, so an existing file there is not replaced by an empty
    // one.
    if (bytes.isEmpty())
        return false;
    // During a project save the file is one more temporary of the save,
    // renamed with the others (or not at all when the save fails).
    if (DB_SaveLog* log = DB_SaveLog::GetLive()) {
        const PL_FileSpec& temporary = log->AddNewFileEntry(file);
        QFile out(temporary.GetFilePath().ToQString());
        // A short write or a failed flush is noted in the save log as well as returned, because
        // CM_ShareTextureData::Store ignores the result of Save.
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.flush()) {
            DB_SaveLog::NoteWriteFailure(temporary);
            return false;
        }
        // The source is left alone here: the target does not hold the new bytes until the save
        // renames its temporaries.
        return true;
    }
    // Written beside and renamed: an old image is never half overwritten.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // A small image sits in the file's buffer until the flush: its failure
    // must stop the rename.
    if (out.write(bytes) != bytes.size() || !out.flush() || out.error() != QFileDevice::NoError) {
        out.cancelWriting();
        return false;
    }
    if (!out.commit())
        return false;
    // From now on the image belongs to this file: a second Save to the same path returns early,
    // and FileBytes reads from here.
    m_source = file.GetFilePath();
    return true;
}

void CM_TextureImage::StoreRecord(CPersistentStore& store) const
{
    // A missing image gives zero bytes, so only its name travels and LoadRecord looks for the file
    // in the project's folder.
    const QByteArray bytes = FileBytes();
    store << m_name << static_cast<uint32_t>(bytes.size());
    store.StoreBuffer(reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<unsigned int>(bytes.size()));
}

void CM_TextureImage::LoadRecord(CPersistentStore& store)
{
    UT_String name;
    store >> name;
    // Checked before use, since the name may be joined to the folder below. An empty name is
    // allowed and gets a generated one if the pixels decode.
    if (!name.empty() && !IsBareFileName(name))
        store.ThrowDamaged();
    const uint32_t count = store.ReadCount(1);
    QByteArray bytes(static_cast<qsizetype>(count), '\0');
    // The bytes are taken from the store before decoding, so an image that cannot be decoded still
    // leaves the store at the end of this record.
    store.LoadBuffer(reinterpret_cast<unsigned char*>(bytes.data()), count);
    QImage image;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // A buffer has no file name, so the reader is given the suffix of the recorded one: "png" for
    // "wood.png".
    if (count > 0 && decode(PL_ImageReader(&buffer, QFileInfo(name.ToQString()).suffix().toStdString()), image)) {
        m_image = image;
        m_name = name.empty() ? UT_String("Texture-") + UT_Id().AsString() + ".png" : name;
        m_source.clear();
        m_missing = false;
        return;
    }
    // No pixels travelled: the project's copy of the file, if there is one.
    const QString folder = TexturesFolder();
    if (!name.empty() && !folder.isEmpty()) {
        const UT_String path(QDir(folder).filePath(name.ToQString()));
        if (LoadFile(PL_FileSpec(path)))
            return;
        SetMissing(path, name);
    } else {
        SetMissing(UT_String(), name);
    }
    store.AddLoadWarning(MissingText());
}

// ---- CM_ShareTextureData ----

CM_ShareTextureData::CM_ShareTextureData() : m_canvasObjId(VS_NewCanvasObjId()) {}

CM_ShareTextureData::CM_ShareTextureData(const QImage& image) : m_canvasObjId(VS_NewCanvasObjId())
{
    // The pixels must be in place before Register, which hands them to the canvas registry.
    m_image.Assign(image);
    Register();
}

CM_ShareTextureData::CM_ShareTextureData(const PL_FileSpec& file) : m_canvasObjId(VS_NewCanvasObjId())
{
    // A file that cannot be loaded gives an ordinary image with the placeholder's pixels and a new
    // name. It is not marked missing, so it is stored like any other image.
    if (!m_image.LoadFile(file))
        m_image.Assign(CM_TextureImage::Placeholder());
    Register();
}

CM_ShareTextureData::~CM_ShareTextureData()
{
    CM_CanvasRegistry()->DestroyAllCanvasObj(m_canvasObjId);
}

void CM_ShareTextureData::Register()
{
    // The screens paint the fill from the shader registered under the id.
    CM_CanvasRegistry()->AddTextureCanvasObj(m_canvasObjId, m_image.GetImage());
}

void CM_ShareTextureData::Store(CPersistentStore& store) const
{
    const QString folder = TexturesFolder();
    qCDebug(lcDocument) << "CM_ShareTextureData::Store" << folder;
    // Without a project folder there is nowhere to put the file: inline.
    const bool isFile = !store.IsStream1File() && !folder.isEmpty();
    // The flag comes first because Load needs it to choose between a file name and an inline
    // record.
    store << isFile;
    if (!isFile) {
        m_image.StoreRecord(store);
        return;
    }
    const UT_String name = m_image.GetFileName();
    QDir().mkpath(folder);
    const QString target = QDir(folder).filePath(name.ToQString());
    qCDebug(lcDocument) << "CM_ShareTextureData::Store" << target;
    // A missing image still writes its name: its file may come back.
    m_image.Save(PL_FileSpec(UT_String(target)));
    store << name;
}

void CM_ShareTextureData::Load(CPersistentStore& store)
{
    // Records before version 58 carry no flag and are always inline; reading one here would shift
    // everything after it.
    if (store.GetFileVersion() < 58) {
        m_image.LoadRecord(store);
    } else {
        const QString folder = TexturesFolder();
        qCDebug(lcDocument) << "CM_ShareTextureData::Load" << folder;
        bool isFile = false;
        store >> isFile;
        if (isFile) {
            UT_String name;
            store >> name;
            // An empty name loads no image and gives no warning; the object is still registered
            // below.
            if (!name.empty()) {
                // Only a file of the project's own "Textures" folder.
                if (!CM_TextureImage::IsBareFileName(name))
                    store.ThrowDamaged();
                const UT_String path =
                    folder.isEmpty() ? UT_String() : UT_String(QDir(folder).filePath(name.ToQString()));
                // Without a project folder the path is empty and the texture becomes missing, but
                // it keeps its name for the next store.
                if (path.empty() || !m_image.LoadFile(PL_FileSpec(path))) {
                    m_image.SetMissing(path, name);
                    store.AddLoadWarning(MissingText());
                }
            }
        } else {
            m_image.LoadRecord(store);
        }
    }
    // The default constructor does not register, so a loaded object is registered here, after each
    // branch has settled its image.
    Register();
}

void CM_ShareTextureData::SetTile(bool tile)
{
    CM_CanvasRegistry()->SetTile(m_canvasObjId, tile);
}

PL_Bitmap CM_ShareTextureData::GetThumbnail(int width, int height) const
{
    if (width <= 0 || height <= 0 || m_image.GetImage().isNull())
        return PL_Bitmap();
    // The picture is stretched to the exact size, so a 200 by 100 image loses its proportions in a
    // 32 by 32 thumbnail. RGBA8888 fixes the byte order in memory, which the p[0] to p[3] reads
    // below depend on.
    const QImage scaled = m_image.GetImage()
                              .scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_RGBA8888);
    QImage out(width, height, QImage::Format_RGB32);
    const unsigned long white = 0xFFFFFF;
    for (int y = 0; y < height; ++y) {
        const uchar* line = scaled.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            const uchar* p = line + 4 * x;
            unsigned long c = 0;
            BlendColor(white, CM_Rgba(p[0], p[1], p[2], p[3]), c);
            // The blended colour holds red in its lowest byte, the reverse of QRgb: 0x0000FF is
            // red here, hence the unpacking into qRgb.
            out.setPixel(x, y, qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
        }
    }
    return PL_Bitmap(new QPixmap(QPixmap::fromImage(out)), true);
}

void CM_ShareTextureData::InitDisplayBmp()
{
    // Both bitmaps are made on first demand and then kept; one valid bitmap is enough to skip the
    // work.
    if (m_small.IsValid() || m_large.IsValid() || m_image.GetSize() <= 0)
        return;
    m_small = GetThumbnail(32, 32);
    m_large = GetThumbnail(64, 64);
}

// ---- CM_TextureData ----

CM_TextureData::CM_TextureData(const QImage& image, bool tile) : m_image(new CM_ShareTextureData(image)), m_tile(tile)
{
    m_image->SetTile(tile);
}

CM_TextureData::CM_TextureData(const PL_FileSpec& file, bool tile)
    : m_image(new CM_ShareTextureData(file)), m_tile(tile)
{
    m_image->SetTile(tile);
}

void CM_TextureData::SetTiling(bool tile)
{
    // The flag is kept here even without an image, since it is stored with the version; the
    // image's canvas object is told only when there is one.
    m_tile = tile;
    if (m_image)
        m_image->SetTile(tile);
}

VS_CanvasObjId CM_TextureData::GetCanvasId() const
{
    return m_image ? m_image->GetCanvasObjId() : VS_CanvasObjId();
}

const QImage* CM_TextureData::GetBitmap() const
{
    if (!m_image || m_image->GetImage().GetImage().isNull())
        return nullptr;
    // The pointer leads into the shared image and is valid only while that image is alive and
    // unchanged.
    return &m_image->GetImage().GetImage();
}

PL_Bitmap CM_TextureData::GetDisplayBmp16x16() const
{
    if (!m_image)
        return PL_Bitmap();
    m_image->InitDisplayBmp();
    // The bitmap returned is the small one that InitDisplayBmp makes, 32 by 32 pixels.
    return m_image->GetSmallDisplayBmp();
}

PL_Bitmap CM_TextureData::GetDisplayBmp64x64() const
{
    if (!m_image)
        return PL_Bitmap();
    m_image->InitDisplayBmp();
    return m_image->GetLargeDisplayBmp();
}

void CM_TextureData::ChangeTexture(const PL_FileSpec& file)
{
    // Makes a new shared image with its own canvas id, so other versions that shared the old one
    // keep it.
    m_image = new CM_ShareTextureData(file);
}

CPersistentStore& operator<<(CPersistentStore& store, const CM_TextureData& data)
{
    store << data.IsTile();
    store.StoreRegisteredObj(data.GetShared().get());
    return store;
}

CPersistentStore& operator>>(CPersistentStore& store, CM_TextureData& data)
{
    bool tile = false;
    store >> tile;
    short marker = 0;
    store >> marker;
    UT_SharedPtr<CM_ShareTextureData> image;
    // A marker other than zero means the image's record follows here; zero means a reference to an
    // object registered earlier, which is how several versions come to share one image again after
    // loading.
    if (marker != 0) {
        // Only a shared image may stand here: checked before its record is read.
        unsigned short id = 0;
        store >> id;
        if (id != 125)
            store.ThrowUnexpected();
        auto* shared = new CM_ShareTextureData();
        // Held by the shared pointer before Load, so an exception thrown while reading releases
        // the object.
        image = shared;
        shared->Load(store);
        // Registered as a CPersistentObjBase pointer, the same type the reference branch casts
        // back to; the two casts must agree.
        store.RegisterLoad(static_cast<CPersistentObjBase*>(shared));
    } else {
        auto* object = static_cast<CPersistentObjBase*>(store.LoadRegisteredObjReference());
        // A null reference is accepted and gives a version without an image, which the getters of
        // CM_TextureData allow for.
        if (object) {
            auto* shared = dynamic_cast<CM_ShareTextureData*>(object);
            if (!shared)
                store.ThrowUnexpected();
            image = shared;
        }
    }
    // The image goes in before the flag, because SetTiling passes the flag on to the image held at
    // that moment.
    data.SetShared(image);
    data.SetTiling(tile);
    return store;
}

// ---- CM_Texture ----

CM_Texture::CM_Texture(const CM_StyleId& style, const UT_String& name, const PL_FileSpec& file, bool tile)
    : CM_ColorVersion(name, 0, false)
{
    m_versions.emplace(style, CM_TextureData(file, tile));
}

CM_Texture::CM_Texture(const CM_StyleId& style, const UT_String& name, const QImage& image, bool tile)
    : CM_ColorVersion(name, 0, false)
{
    m_versions.emplace(style, CM_TextureData(image, tile));
}

CM_Texture::CM_Texture(const CM_StyleId& style, const UT_String& name, const QImage& image, bool tile, long long id)
    : CM_ColorVersion(name, id, true)
{
    m_versions.emplace(style, CM_TextureData(image, tile));
}

const CM_TextureData* CM_Texture::Find(const CM_StyleId& style) const
{
    auto it = m_versions.find(style);
    // Null for an unknown style; the getters below turn it into false, a null pointer or a default
    // value and never add a version.
    return it == m_versions.end() ? nullptr : &it->second;
}

bool CM_Texture::IsTile(const CM_StyleId& style) const
{
    const CM_TextureData* d = Find(style);
    return d && d->IsTile();
}

VS_CanvasObjId CM_Texture::GetCanvasObjId(const CM_StyleId& style) const
{
    const CM_TextureData* d = Find(style);
    return d ? d->GetCanvasId() : VS_CanvasObjId();
}

const QImage* CM_Texture::GetBitmap(const CM_StyleId& style) const
{
    const CM_TextureData* d = Find(style);
    return d ? d->GetBitmap() : nullptr;
}

PL_Bitmap CM_Texture::GetDisplayBmp16x16(const CM_StyleId& style) const
{
    const CM_TextureData* d = Find(style);
    return d ? d->GetDisplayBmp16x16() : PL_Bitmap();
}

PL_Bitmap CM_Texture::GetDisplayBmp64x64(const CM_StyleId& style) const
{
    const CM_TextureData* d = Find(style);
    return d ? d->GetDisplayBmp64x64() : PL_Bitmap();
}

void CM_Texture::SetTiling(const CM_StyleId& style, bool tile)
{
    // Unlike the getters, operator[] adds a version for an unknown style, here one that has a flag
    // but no image.
    m_versions[style].SetTiling(tile);
}

void CM_Texture::ChangeTexture(const CM_StyleId& style, const PL_FileSpec& file)
{
    m_versions[style].ChangeTexture(file);
}

void CM_Texture::ModifyColor(const CM_StyleId& target, const CM_StyleId& source, const CM_Texture& from)
{
    if (const CM_TextureData* d = from.Find(source)) {
        // The copy shares the image instead of duplicating pixels, so it outlives the source
        // texture, which colour recovery deletes after this call. It is taken before operator[]
        // can insert, so the source may be this same object. An unknown source style changes
        // nothing.
        CM_TextureData copy = *d;
        m_versions[target] = copy;
    }
}
