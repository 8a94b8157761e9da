#include "acquisition/devices/IMA_Session.h"

#include "acquisition/IMA_Interfaces.h"
#include "acquisition/IMA_ParametersImpl.h"
#include "acquisition/IMA_PixelData_QImage.h"
#include "acquisition/devices/IMA_Device.h"
#include "acquisition/devices/IMA_DeviceDriver.h"
#include "bitmap/IMA_Filters.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>
#include <QWidget>

#include <vector>

namespace {

// The image of a host buffer; a null image for a plug-in's own buffer.
QImage HostImage(IMA_PixelData* pixels)
{
    auto* host = dynamic_cast<IMA_PixelData_QImage*>(pixels);
    return host ? host->image() : QImage();
}

QSize SizeOf(const QVariant& pair)
{
    const QVariantMap map = pair.toMap();
    return QSize(int(map.value(QString::fromLatin1(IMA_KEY_PAIR_FIRST)).toULongLong()),
                 int(map.value(QString::fromLatin1(IMA_KEY_PAIR_SECOND)).toULongLong()));
}

bool IsMap(const QVariant& v)
{
    return v.metaType().id() == QMetaType::QVariantMap;
}

} // namespace

IMA_SessionPendingCapture::IMA_SessionPendingCapture(IMA_Parameters* p, IMA_PixelData* data)
    : parameters(p), pixels(data)
{
    if (pixels)
        pixels->incRef();
}

IMA_SessionPendingCapture::~IMA_SessionPendingCapture()
{
    delete parameters;
    if (pixels)
        pixels->decRef();
}

IMA_Session::IMA_Session(IMA_DeviceDriver* driver, IMA_Device* device, IMA_SessionInterface* session, QObject* parent)
    : QObject(parent), m_driver(driver), m_device(device), m_session(session)
{
}

IMA_Session::~IMA_Session()
{
    qDeleteAll(m_pendingCaptures);
    m_pendingCaptures.clear();
    delete m_session;
}

// ---- Properties -----------------------------------------------------------

QVariant IMA_Session::sessionProperty(const QString& name) const
{
    return IMA_Properties::query(m_session, name);
}

bool IMA_Session::setSessionProperty(const QString& name, const QVariant& value)
{
    IMA_ParametersImpl in;
    IMA_ParametersImpl out;
    in.setValue(QString::fromLatin1(IMA_KEY_PROPERTIES), name, 0);
    in.setValue(name, value, 0);
    m_session->changeProperties(&in, &out);
    // No answer reads 0: success.
    return out.getInteger(name.toUtf8().constData(), 0) >= 0;
}

QStringList IMA_Session::sessionPropertyList() const
{
    return IMA_Properties::list(m_session);
}

int IMA_Session::maxWidthPixel() const { return sessionProperty(QString::fromLatin1(IMA_KEY_MAX_WIDTH_PX)).toInt(); }
int IMA_Session::maxHeightPixel() const { return sessionProperty(QString::fromLatin1(IMA_KEY_MAX_HEIGHT_PX)).toInt(); }
int IMA_Session::maxDepth() const { return sessionProperty(QString::fromLatin1(IMA_KEY_MAX_DEPTH)).toInt(); }
double IMA_Session::resolution() const { return sessionProperty(QString::fromLatin1(IMA_KEY_RESOLUTION)).toDouble(); }

void IMA_Session::setResolution(double resolution)
{
    setSessionProperty(QString::fromLatin1(IMA_KEY_RESOLUTION), resolution);
}

QList<double> IMA_Session::resolutions() const
{
    QList<double> result;
    const QVariant value = sessionProperty(QString::fromLatin1(IMA_KEY_RESOLUTIONS));
    bool ok = false;
    if (value.metaType().id() == QMetaType::QVariantList) {
        for (const QVariant& element : value.toList()) {
            const double d = element.toDouble(&ok);
            if (ok)
                result.append(d);
        }
    } else if (value.isValid()) {
        const double d = value.toDouble(&ok);
        if (ok)
            result.append(d);
    }
    return result;
}

QString IMA_Session::resolutionScale() const
{
    return sessionProperty(QString::fromLatin1(IMA_KEY_RESOLUTION_SCALE)).toString();
}

double IMA_Session::defaultPreviewResolution() const
{
    return sessionProperty(QString::fromLatin1(IMA_KEY_DEFAULT_PREVIEW_RESOLUTION)).toDouble();
}

double IMA_Session::defaultCaptureResolution() const
{
    return sessionProperty(QString::fromLatin1(IMA_KEY_DEFAULT_CAPTURE_RESOLUTION)).toDouble();
}

QString IMA_Session::source() const { return sessionProperty(QString::fromLatin1(IMA_KEY_SOURCE)).toString(); }

void IMA_Session::setSource(const QString& source)
{
    setSessionProperty(QString::fromLatin1(IMA_KEY_SOURCE), source);
}

QStringList IMA_Session::sources() const
{
    QStringList result;
    const QVariant value = sessionProperty(QString::fromLatin1(IMA_KEY_SOURCES));
    const int id = value.metaType().id();
    if (id == QMetaType::QVariantList || id == QMetaType::QStringList) {
        for (const QVariant& element : value.toList())
            result.append(element.toString());
    } else if (value.isValid()) {
        result.append(value.toString());
    }
    return result;
}

double IMA_Session::maxFps() const { return sessionProperty(QString::fromLatin1(IMA_KEY_MAX_FPS)).toDouble(); }

QList<QSize> IMA_Session::imageSizes() const
{
    QList<QSize> result;
    const QVariant value = sessionProperty(QString::fromLatin1(IMA_KEY_SIZES_PX));
    if (value.metaType().id() == QMetaType::QVariantList) {
        for (const QVariant& element : value.toList())
            if (IsMap(element))
                result.append(SizeOf(element));
    } else if (IsMap(value)) {
        result.append(SizeOf(value));
    }
    return result;
}

QSize IMA_Session::imageSize() const { return SizeOf(sessionProperty(QString::fromLatin1(IMA_KEY_SIZE_PX))); }

void IMA_Session::setImageSize(const QSize& size)
{
    QVariantMap pair;
    pair.insert(QString::fromLatin1(IMA_KEY_PAIR_FIRST), size.width());
    pair.insert(QString::fromLatin1(IMA_KEY_PAIR_SECOND), size.height());
    setSessionProperty(QString::fromLatin1(IMA_KEY_SIZE_PX), pair);
}

bool IMA_Session::hasPropertiesDialog() const
{
    return sessionProperty(QString::fromLatin1(IMA_KEY_HAS_PROPERTIES_DIALOG)).toBool();
}

bool IMA_Session::sourceIsFeeder() const
{
    return sessionProperty(QString::fromLatin1(IMA_KEY_SOURCE_IS_FEEDER)).toBool();
}

bool IMA_Session::previewTriggerUI() const
{
    return sessionProperty(QString::fromLatin1(IMA_KEY_PREVIEW_TRIGGER_UI)).toBool();
}

bool IMA_Session::captureTriggerUI() const
{
    return sessionProperty(QString::fromLatin1(IMA_KEY_CAPTURE_TRIGGER_UI)).toBool();
}

// ---- Calls ----------------------------------------------------------------

void IMA_Session::stopPreviewing()
{
    m_session->stopPreviewing(nullptr, nullptr);
}

bool IMA_Session::cancelCapture()
{
    m_captureCancelled = true;
    return m_session->cancelCapture(nullptr, nullptr);
}

void IMA_Session::close()
{
    IMA_ParametersImpl out;
    m_session->close(&out);
}

void IMA_Session::showPropertiesDialog(QWidget* parent)
{
    if (!hasPropertiesDialog())
        return;
    QWidget* window = parent ? parent->window() : QApplication::activeWindow();
    void* handle = window ? reinterpret_cast<void*>(window->winId()) : nullptr;
    m_session->showProperties(handle);
}

void IMA_Session::startPreviewing(double fps)
{
    IMA_PixelDataPtr buffer(new IMA_PixelData_QImage(m_session));
    IMA_ParametersImpl in;
    IMA_ParametersImpl out;
    in.setDouble(IMA_KEY_FREQUENCE, fps, 0);
    m_session->startPreviewing(&in, &out, buffer.p);
}

QImage IMA_Session::preview(bool sendSignal, bool async)
{
    IMA_PixelDataPtr buffer(new IMA_PixelData_QImage(m_session));
    IMA_ParametersImpl in;
    IMA_ParametersImpl out;
    in.setInteger(IMA_KEY_ASYNC, async ? 1 : 0, 0);
    m_session->preview(&in, &out, buffer.p);
    QImage result;
    if (out.getInteger(IMA_KEY_ASYNC, 0) == 0) {
        result = static_cast<IMA_PixelData_QImage*>(buffer.p)->image();
        if (sendSignal) {
            emit previewed(buffer.p);
            emit previewed(result);
        }
    }
    return result;
}

QImage IMA_Session::averageFrames(const QImage& result, const QList<QImage>& frames)
{
    if (result.isNull())
        return result;
    std::vector<QImage> kept;
    for (const QImage& frame : frames)
        if (!frame.isNull() && frame.size() == result.size())
            kept.push_back(frame.convertToFormat(QImage::Format_ARGB32));
    if (kept.empty())
        return result;
    QImage averaged = result.format() == QImage::Format_ARGB32 || result.format() == QImage::Format_RGB32
                          ? result.copy()
                          : result.convertToFormat(QImage::Format_ARGB32);
    const double count = double(kept.size());
    const int width = averaged.width();
    for (int y = 0; y < averaged.height(); ++y) {
        auto* out = reinterpret_cast<QRgb*>(averaged.scanLine(y));
        for (int x = 0; x < width; ++x) {
            double r = 0, g = 0, b = 0;
            for (const QImage& frame : kept) {
                const QRgb p = reinterpret_cast<const QRgb*>(frame.constScanLine(y))[x];
                r += qRed(p);
                g += qGreen(p);
                b += qBlue(p);
            }
            const unsigned ri = unsigned(r / count) & 0xff;
            const unsigned gi = unsigned(g / count) & 0xff;
            const unsigned bi = unsigned(b / count) & 0xff;
            out[x] = qRgba(int(ri), int(gi), int(bi), qAlpha(out[x]));
        }
    }
    return averaged;
}

QImage IMA_Session::capture(bool sendSignal, bool async, bool i_bUseNoiseReduction)
{
    QImage result;
    m_captureCancelled = false;
    emit captureBegin();

    for (int shot = 1;; ++shot) {
        if (m_captureCancelled) {
            emit captureCancelled();
            emit captureEnd();
            return result;
        }
        IMA_ParametersImpl in;
        IMA_ParametersImpl out;
        IMA_PixelDataPtr buffer(new IMA_PixelData_QImage(m_session));
        auto* host = static_cast<IMA_PixelData_QImage*>(buffer.p);
        if (shot >= 2)
            emit captureStatus(kFeederStatus);
        in.setInteger(IMA_KEY_ASYNC, async ? 1 : 0, 0);

        if (!i_bUseNoiseReduction) {
            m_session->capture(&in, &out, buffer.p);
        } else {
            QList<QImage> kept;
            bool stoppedEarly = false;
            for (int i = 0; i < kNoiseReductionShots; ++i) {
                m_session->capture(&in, &out, buffer.p);
                if (out.getInteger(IMA_KEY_ASYNC, 0) != 0)
                    continue;
                if (m_captureCancelled) {
                    stoppedEarly = true;
                    break;
                }
                const QImage frame = host->image();
                if (result.isNull())
                    result = frame;
                if (!frame.isNull()) {
                    QImage blurred;
                    IMA_Filters::fastBlur(frame, blurred, 3);
                    kept.append(blurred);
                }
            }
            if (!stoppedEarly)
                result = averageFrames(result, kept);
        }

        if (out.getInteger(IMA_KEY_ASYNC, 0) != 0)
            return result; // the images and the end come through sessionCapture
        if (m_captureCancelled)
            break;
        if (!i_bUseNoiseReduction)
            result = host->image();
        if (result.isNull() && shot >= 2)
            break;
        if (sendSignal) {
            emit captured(buffer.p);
            emit captured(result);
        }
        if (out.getInteger(IMA_KEY_FEEDER_CALL_FOR_MORE, 0) == 0)
            break;
    }
    if (m_captureCancelled)
        emit captureCancelled();
    emit captureEnd();
    return result;
}

// ---- Asynchronous results -------------------------------------------------

void IMA_Session::sessionCapture(IMA_Parameters const* result, IMA_PixelData* pixels, bool pending)
{
    if (!result)
        return;
    const unsigned long long type = result->getUInteger(IMA_KEY_TYPE, 0);
    if (type != 0) {
        if (type == 1 && pixels) {
            emit previewed(pixels);
            if (dynamic_cast<IMA_PixelData_QImage*>(pixels))
                emit previewed(HostImage(pixels));
        }
        return;
    }
    if (m_delivering || (!pending && !m_pendingCaptures.isEmpty())) {
        m_pendingCaptures.append(new IMA_SessionPendingCapture(result->clone(false), pixels));
        return;
    }
    QPointer<IMA_Session> self(this);
    const bool cancelled = m_captureCancelled;
    m_delivering = true;
    if (!cancelled && pixels) {
        emit captured(pixels);
        if (!self)
            return;
        if (dynamic_cast<IMA_PixelData_QImage*>(pixels))
            emit captured(HostImage(pixels));
        if (!self)
            return;
    }
    if (result->getUInteger(IMA_KEY_FEEDER_WILL_SEND_MORE, 0) == 0) {
        if (m_captureCancelled)
            emit captureCancelled();
        if (!self)
            return;
        emit captureEnd();
        if (!self)
            return;
    }
    m_delivering = false;
    if (!pending && !m_pendingCaptures.isEmpty())
        QTimer::singleShot(kDelayedDeliveryMs, this, &IMA_Session::sessionCaptureDelayed);
}

void IMA_Session::sessionCaptureDelayed()
{
    // A receiver still emitting (it turns the event loop): come back later
    // rather than queue the held results behind themselves.
    if (m_delivering) {
        QTimer::singleShot(kDelayedDeliveryMs, this, &IMA_Session::sessionCaptureDelayed);
        return;
    }
    QPointer<IMA_Session> self(this);
    while (!m_pendingCaptures.isEmpty()) {
        IMA_SessionPendingCapture* next = m_pendingCaptures.takeFirst();
        sessionCapture(next->parameters, next->pixels, true);
        delete next;
        if (!self)
            return;
    }
}
