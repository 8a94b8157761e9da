#pragma once
// The program's wrapper of one open plug-in session (a child of its device's
// wrapper, GUI thread only): typed properties, previews, and captures that are
// synchronous or answered later through the socket, page after page from a
// document feeder, optionally averaged over five shots to reduce noise.
//
// Asynchronous results are emitted in arrival order. A result that arrives
// while another is being emitted (a receiver that turns the event loop) is
// held and delivered 55 ms after the current delivery ends, oldest first; a
// delayed delivery that comes while a delivery is still being emitted waits
// another 55 ms instead of taking the held results.
//
// Progress: previewStatus always; captureStatus only while no capture result
// is being delivered or held. Once cancelled, results that still arrive are not
// emitted as captured; the last one ends the capture (captureCancelled, then
// captureEnd).

#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QStringList>
#include <QVariant>

class QWidget;
class IMA_Device;
class IMA_DeviceDriver;
class IMA_Parameters;
class IMA_PixelData;
class IMA_SessionInterface;

// A capture result held for later delivery: a copy of its parameters and one
// reference to its buffer (which may be null).
class IMA_SessionPendingCapture {
public:
    IMA_SessionPendingCapture(IMA_Parameters* parameters, IMA_PixelData* pixels);
    ~IMA_SessionPendingCapture();
    IMA_SessionPendingCapture(const IMA_SessionPendingCapture&) = delete;
    IMA_SessionPendingCapture& operator=(const IMA_SessionPendingCapture&) = delete;

    IMA_Parameters* parameters; // owned
    IMA_PixelData* pixels;      // one reference
};

class IMA_Session : public QObject {
    Q_OBJECT
public:
    static constexpr int kDelayedDeliveryMs = 55;
    static constexpr int kNoiseReductionShots = 5;
    static constexpr double kFeederStatus = 0.01;

    IMA_Session(IMA_DeviceDriver* driver, IMA_Device* device, IMA_SessionInterface* session, QObject* parent);
    // Deletes the held results, then the plug-in session.
    ~IMA_Session() override;

    bool isCaptureCancelled() const { return m_captureCancelled; }
    bool isDelivering() const { return m_delivering; }
    int pendingCaptureCount() const { return int(m_pendingCaptures.size()); }

    int maxWidthPixel() const;
    int maxHeightPixel() const;
    int maxDepth() const;
    double resolution() const;
    void setResolution(double resolution);
    QList<double> resolutions() const;
    QString resolutionScale() const;
    double defaultPreviewResolution() const;
    double defaultCaptureResolution() const;
    QString source() const;
    void setSource(const QString& source);
    QStringList sources() const;
    double maxFps() const;
    QList<QSize> imageSizes() const;
    QSize imageSize() const;
    void setImageSize(const QSize& size);
    bool hasPropertiesDialog() const;
    bool sourceIsFeeder() const;
    bool previewTriggerUI() const;
    bool captureTriggerUI() const;

    // An asynchronous result, called by the socket on the GUI thread; pending
    // is true only for a held result being delivered now.
    void sessionCapture(IMA_Parameters const* result, IMA_PixelData* pixels, bool pending);

    // The noise-reduction average: each colour component of the result becomes
    // the mean over the kept frames (those of the result's size); the result's
    // alpha stays. With no frame kept the result is returned as it is.
    static QImage averageFrames(const QImage& result, const QList<QImage>& frames);

public slots:
    QVariant sessionProperty(const QString& name) const;
    // False when the plug-in refuses (a negative answer under the name).
    bool setSessionProperty(const QString& name, const QVariant& value);
    QStringList sessionPropertyList() const;
    void startPreviewing(double fps = 8);
    void stopPreviewing();
    QImage preview(bool sendSignal = true, bool async = false);
    void close();
    QImage capture(bool sendSignal = true, bool async = false, bool i_bUseNoiseReduction = false);
    bool cancelCapture();
    void showPropertiesDialog(QWidget* parent = nullptr);
    IMA_DeviceDriver* driver() const { return m_driver; }
    IMA_Device* device() const { return m_device; }
    IMA_SessionInterface* interfacePtr() const { return m_session; }

signals:
    void previewed(IMA_PixelData* pixels);
    void previewed(QImage image);
    void previewStatus(double completion);
    void captureBegin();
    void captured(IMA_PixelData* pixels);
    void captured(QImage image);
    void captureStatus(double completion);
    void captureCancelled();
    void captureEnd();
    void errorMessage(QString message, QString detail);
    void warningMessage(QString message, QString detail);
    void debugMessage(QString message, QString detail);

protected slots:
    void sessionCaptureDelayed();

private:
    IMA_DeviceDriver* m_driver;
    IMA_Device* m_device;
    IMA_SessionInterface* m_session;
    bool m_captureCancelled = false;
    bool m_delivering = false;
    QList<IMA_SessionPendingCapture*> m_pendingCaptures;
};
