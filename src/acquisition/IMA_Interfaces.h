#pragma once
// The one contract between the program and its capture plug-ins
// (libstillgrab.so, libmoviegrab.so). The program and every plug-in compile
// this same header, so it uses no toolkit type and no library beyond the C++
// language: plain integers, doubles, UTF-8 and UTF-16 arrays and pointers to
// the abstract classes below. The order of the virtual operations is the
// binary contract: never reorder, insert or remove one.
//
// Ownership and threads, in short:
// - "ImageAcquisitionDriverCreate" returns a new driver the program owns and
//   deletes. Devices belong to the program from deviceAdded on; a session
//   belongs to whoever called openSession.
// - The program calls drivers, devices and sessions from its GUI thread only;
//   a plug-in may call its socket from any thread.
// - A parameter set is used by one thread at a time; sets handed to another
//   thread are copies (clone). Sets passed as arguments are borrowed for the
//   call only; the socket's createParameters gives a set its caller deletes.
// - A pixel buffer starts with count 0 and whoever creates it takes the first
//   reference; incRef and decRef are safe from any thread, and the last decRef
//   destroys the buffer on whichever thread makes it. Readers and writers of
//   the pixels bracket their work with lock and unlock.
// - Getters never throw: a missing key, an index past the end or a value of
//   another kind gives the getter's empty result (0, 0.0, null, zeros).
//
// Index rules of every setter: index 0 reads a single value or the first
// element; an index inside a vector replaces that element; an index at or past
// the end appends, so IMA_APPEND (all bits set) always appends; any index on a
// missing key stores a single value; an index above 0 on a key holding one
// value turns it into a vector of that value followed by the new one.

#include <cstddef>

class IMA_Parameters;
class IMA_PixelData;
class IMA_DeviceSocket;
class IMA_DeviceInterface;
class IMA_SessionInterface;

// ---- Constants ----------------------------------------------------------

// The index that always appends to a vector.
constexpr unsigned int IMA_APPEND = ~0u;

// Value kinds as IMA_Parameters::parameterType reports them. Truth values,
// pairs and byte blocks report IMA_TYPE_NONE.
enum : int {
    IMA_TYPE_NONE = 0,
    IMA_TYPE_STRING = 1,
    IMA_TYPE_INTEGER = 2,
    IMA_TYPE_UINTEGER = 3,
    IMA_TYPE_DOUBLE = 4,
};

// Pixel-format codes. Third byte from the bottom: bits per pixel (0x20); second:
// word order (1 little-endian, 2 big-endian); lowest: the fourth component is
// alpha (2) or ignored (3).
constexpr unsigned long long IMA_PIXELFORMAT_END = 0;            // ends a list of formats
constexpr unsigned long long IMA_PIXELFORMAT_FRAME_OBJECT = 1;   // a video frame object given with setObject
constexpr unsigned long long IMA_PIXELFORMAT_IMAGE_OBJECT = 3;   // an image object given with setObject
constexpr unsigned long long IMA_PIXELFORMAT_BGRA32 = 0x200102;  // memory: blue, green, red, alpha
constexpr unsigned long long IMA_PIXELFORMAT_BGRX32 = 0x200103;  // as BGRA32, fourth byte ignored
constexpr unsigned long long IMA_PIXELFORMAT_ARGB32 = 0x200202;  // memory: alpha, red, green, blue
constexpr unsigned long long IMA_PIXELFORMAT_XRGB32 = 0x200203;  // as ARGB32, first byte ignored

// The name of the one function every plug-in exports.
constexpr const char* IMA_DRIVER_ENTRY_POINT = "ImageAcquisitionDriverCreate";

// Parameter keys (UTF-8, case-sensitive).
// Property queries and changes: the names asked for, changed or listed.
constexpr const char* IMA_KEY_PROPERTIES = "properties";
// Device properties (strings).
constexpr const char* IMA_KEY_DEVICE_ID = "deviceID";
constexpr const char* IMA_KEY_DEVICE_NAME = "deviceName";
constexpr const char* IMA_KEY_DEVICE_TYPE = "deviceType";
constexpr const char* IMA_KEY_DEVICE_NATIVE_NAME = "deviceNativeName";
constexpr const char* IMA_KEY_PROTOCOL_ID = "protocolID";
constexpr const char* IMA_KEY_PROTOCOL_NAME = "protocolName";
// Values of IMA_KEY_DEVICE_TYPE.
constexpr const char* IMA_DEVICE_TYPE_SCANNER = "scanner";
constexpr const char* IMA_DEVICE_TYPE_MOTION_CAMERA = "motionCamera";
constexpr const char* IMA_DEVICE_TYPE_PHOTO_CAMERA = "photoCamera";
// Driver property (string).
constexpr const char* IMA_KEY_DRIVER_NAME = "driverName";
// Session properties.
constexpr const char* IMA_KEY_MAX_WIDTH_PX = "max_width_px";                // number
constexpr const char* IMA_KEY_MAX_HEIGHT_PX = "max_height_px";              // number
constexpr const char* IMA_KEY_MAX_DEPTH = "max_depth";                      // integer, bits per pixel
constexpr const char* IMA_KEY_MAX_FPS = "max_fps";                          // double
constexpr const char* IMA_KEY_RESOLUTION = "resolution";                    // double, changeable
constexpr const char* IMA_KEY_RESOLUTIONS = "resolutions";                  // vector of numbers
constexpr const char* IMA_KEY_RESOLUTION_SCALE = "resolution_scale";        // string, e.g. "dpi"
constexpr const char* IMA_KEY_DEFAULT_PREVIEW_RESOLUTION = "default_preview_resolution"; // double
constexpr const char* IMA_KEY_DEFAULT_CAPTURE_RESOLUTION = "default_capture_resolution"; // double
constexpr const char* IMA_KEY_SOURCE = "source";                            // string, changeable
constexpr const char* IMA_KEY_SOURCES = "sources";                          // string vector
constexpr const char* IMA_KEY_SOURCE_IS_FEEDER = "source_is_feeder";        // truth value
constexpr const char* IMA_KEY_SIZES_PX = "sizes_px";                        // vector of pairs, width first
constexpr const char* IMA_KEY_SIZE_PX = "size_px";                          // pair, changeable
constexpr const char* IMA_KEY_HAS_PROPERTIES_DIALOG = "has_properties_dialog"; // truth value
constexpr const char* IMA_KEY_PREVIEW_TRIGGER_UI = "preview_trigger_ui";    // truth value
constexpr const char* IMA_KEY_CAPTURE_TRIGGER_UI = "capture_trigger_ui";    // truth value
// Call arguments and results.
constexpr const char* IMA_KEY_FREQUENCE = "frequence";                      // startPreviewing input, double
constexpr const char* IMA_KEY_ASYNC = "async";                              // preview and capture, integer
constexpr const char* IMA_KEY_FEEDER_CALL_FOR_MORE = "feeder_call_for_more"; // synchronous capture output
constexpr const char* IMA_KEY_ERROR_INFO = "errorInfo";                     // openSession output, string
// Socket messages.
constexpr const char* IMA_KEY_TYPE = "type";                                // 0 a capture, 1 a preview
constexpr const char* IMA_KEY_COMPLETION = "completion";                    // double, 0 to 1
constexpr const char* IMA_KEY_FEEDER_WILL_SEND_MORE = "feeder_will_send_more"; // integer
// The two halves of a stored pair (a map of two unsigned 64-bit entries).
constexpr const char* IMA_KEY_PAIR_FIRST = "pair_first";
constexpr const char* IMA_KEY_PAIR_SECOND = "pair_second";

// Values of IMA_KEY_TYPE.
enum : int { IMA_CAPTURE_TYPE_CAPTURE = 0, IMA_CAPTURE_TYPE_PREVIEW = 1 };

// ---- Value types --------------------------------------------------------

// Two values, the first and the second: width and height in image sizes.
template <class A, class B>
struct IMAPair {
    IMAPair() : first(), second() {}
    IMAPair(const A& a, const B& b) : first(a), second(b) {}
    bool operator==(const IMAPair& o) const { return first == o.first && second == o.second; }
    bool operator!=(const IMAPair& o) const { return !(*this == o); }
    A first;
    B second;
};

typedef IMAPair<unsigned long long, unsigned long long> IMASizePair;

// ---- Objects of the plug-ins --------------------------------------------

// Drivers, devices and sessions.
class IMA_ObjectInterface {
public:
    virtual ~IMA_ObjectInterface() {}
    // Appends the names of the object's properties to "properties" (index
    // IMA_APPEND); true when the object has such a list.
    virtual bool queryPropertyList(IMA_Parameters* out) const = 0;
    // For each name in "properties" of in, writes the property's value under
    // that name (index 0) into out; names it does not answer are skipped.
    virtual bool queryProperties(IMA_Parameters const* in, IMA_Parameters* out) const = 0;
    // For each name in "properties" of in, sets the property from the value under
    // the name in in. A refused change is answered in out by a value under the
    // name whose integer reading is negative.
    virtual void changeProperties(IMA_Parameters const* in, IMA_Parameters* out) = 0;
};

class IMA_DeviceDriverInterface : public IMA_ObjectInterface {
public:
    // Keeps the socket for every later callback; called once, before start.
    virtual void init(IMA_DeviceSocket* socket) = 0;
    // Begins discovery; devices are announced with deviceAdded, from any thread.
    virtual void start() = 0;
    // One polling step; called only when poolType() is 1, 2 or 3.
    virtual void pool() = 0;
    // Mode numbers of the driver; the program does not read them.
    virtual int loopType() const = 0;
    virtual int threadType() const = 0;
    // 1, 2 or 3: the driver wants periodic pool calls.
    virtual int poolType() const = 0;
    // The announced device with that id, or null.
    virtual IMA_DeviceInterface* findDevice(char const* deviceID) const = 0;
};

class IMA_DeviceInterface : public IMA_ObjectInterface {
public:
    // A new session owned by the caller, or null; on failure the reason may be
    // written under "errorInfo" in out.
    virtual IMA_SessionInterface* openSession(IMA_Parameters const* in, IMA_Parameters* out) = 0;
};

class IMA_SessionInterface : public IMA_ObjectInterface {
public:
    // 0 not started, 2 the device delivers nothing; any other value: running.
    enum eMediaStatus { eMediaNotStarted = 0, eMediaStarted = 1, eMediaNoData = 2 };

    // The formats the session fills, by preference, ended by IMA_PIXELFORMAT_END;
    // the array belongs to the session.
    virtual unsigned long long const* supportedPixelFormats() const = 0;
    // One frame into buffer; with "async" 1 in in, the session may answer later
    // through sessionCapture and then writes "async" 1 into out.
    virtual void preview(IMA_Parameters const* in, IMA_Parameters* out, IMA_PixelData* buffer) = 0;
    // One image, same "async" rule; a synchronous feeder capture may set
    // "feeder_call_for_more".
    virtual void capture(IMA_Parameters const* in, IMA_Parameters* out, IMA_PixelData* buffer) = 0;
    // True when the session will stop the running capture.
    virtual bool cancelCapture(IMA_Parameters const* in, IMA_Parameters* out) = 0;
    // Periodic previews at "frequence" a second, delivered with sessionCapture
    // "type" 1; a session that keeps buffer takes a reference.
    virtual void startPreviewing(IMA_Parameters const* in, IMA_Parameters* out, IMA_PixelData* buffer) = 0;
    virtual void stopPreviewing(IMA_Parameters const* in, IMA_Parameters* out) = 0;
    // Releases the device; the object stays valid until deleted.
    virtual void close(IMA_Parameters* out) = 0;
    // The device's own settings dialog over a native window handle (null: none).
    virtual void showProperties(void* parentWindow) = 0;
    virtual eMediaStatus mediaStarded() = 0;
    virtual void setMediaStarted(eMediaStatus status) = 0;
};

// ---- Objects of the program ---------------------------------------------

// The program's side, called by the plug-ins from any thread.
class IMA_DeviceSocket {
public:
    virtual ~IMA_DeviceSocket() {}
    // A new empty set owned by the caller, who deletes it.
    virtual IMA_Parameters* createParameters() = 0;
    // Two UTF-8 texts from the object; force true delivers through the event queue.
    virtual void reportDebugMessage(IMA_ObjectInterface* from, char const* message, char const* detail, bool force) = 0;
    virtual void reportError(IMA_ObjectInterface* from, char const* message, char const* detail, bool force) = 0;
    virtual void reportWarning(IMA_ObjectInterface* from, char const* message, char const* detail, bool force) = 0;
    virtual void propertyChanged(IMA_ObjectInterface* from, char const* name) = 0;
    // The program owns the device from this call on.
    virtual void deviceAdded(IMA_DeviceDriverInterface* driver, IMA_DeviceInterface* device) = 0;
    virtual void deviceDisconnected(IMA_DeviceDriverInterface* driver, IMA_DeviceInterface* device) = 0;
    // Progress: "completion" and "type".
    virtual void sessionCaptureStatus(IMA_SessionInterface* session, IMA_Parameters const* status) = 0;
    // An asynchronous frame or image ("type", "feeder_will_send_more"); buffer
    // may be null. A capture's result whose "feeder_will_send_more" is 0 or
    // missing ends that capture for the host, so a capture sends exactly one.
    // The socket copies the set and takes its own reference.
    virtual void sessionCapture(IMA_SessionInterface* session, IMA_Parameters const* result, IMA_PixelData* buffer,
                                bool force) = 0;
};

// A typed key-value set. Texts returned by getString and save stay valid until
// the next getString or save on the same set; those of getStringW until the
// next getStringW.
class IMA_Parameters {
public:
    virtual ~IMA_Parameters() {}
    virtual int parameterType(char const* key, unsigned int index) const = 0;
    virtual long long getInteger(char const* key, unsigned int index) const = 0;
    virtual unsigned long long getUInteger(char const* key, unsigned int index) const = 0;
    virtual double getDouble(char const* key, unsigned int index) const = 0;
    // UTF-8, NUL-ended, or null.
    virtual char const* getString(char const* key, unsigned int index) const = 0;
    // Zeros unless both halves are there.
    virtual IMAPair<unsigned long long, unsigned long long> getUIntegerPair(char const* key,
                                                                            unsigned int index) const = 0;
    // 0 for a missing or empty key, 1 for a single value, else the element count.
    virtual unsigned int getVectorSize(char const* key) const = 0;
    virtual void setInteger(char const* key, long long value, unsigned int index) = 0;
    virtual void setUInteger(char const* key, unsigned long long value, unsigned int index) = 0;
    virtual void setDouble(char const* key, double value, unsigned int index) = 0;
    // A null text stores a null entry, and nothing at all under a missing key.
    virtual void setString(char const* key, char const* utf8, unsigned int index) = 0;
    virtual void setUIntegerPair(char const* key, IMAPair<unsigned long long, unsigned long long> const& value,
                                 unsigned int index) = 0;
    // A new independent copy owned by the caller; true leaves the byte blocks out.
    virtual IMA_Parameters* clone(bool withoutBinaryData) const = 0;
    // UTF-16, NUL-ended, or null.
    virtual unsigned short const* getStringW(char const* key, unsigned int index) const = 0;
    virtual void setStringW(char const* key, unsigned short const* utf16, unsigned int index) = 0;
    // Platform string and object forms; null where the platform has none.
    virtual void* getNSString(char const* key, unsigned int index) const = 0;
    virtual void* getNSObject(char const* key) const = 0;
    // The byte block stored under exactly key and index, and its size; null and 0 if none.
    virtual void const* getBinaryData(char const* key, unsigned long long* size, unsigned int index) const = 0;
    // Stores a copy of the bytes.
    virtual void setBinaryData(char const* key, void const* bytes, unsigned long long size, unsigned int index) = 0;
    // A new uninitialised block to be filled, or null when it cannot be made.
    virtual void* createBinaryData(char const* key, unsigned long long size, unsigned int index) = 0;
    // Replaces the values by those of a stream written by save; a stream that
    // does not decode leaves no values.
    virtual void load(void const* bytes, unsigned long long size) = 0;
    virtual void const* save(unsigned long long& size) const = 0;
};

// A reference-counted image buffer, made by the program.
class IMA_PixelData {
public:
    virtual ~IMA_PixelData() {}
    virtual void incRef() = 0;
    // The buffer destroys itself when its count drops from 1 to 0.
    virtual void decRef() = 0;
    // A new empty buffer of the same format, count 0.
    virtual IMA_PixelData* createCompatible() const = 0;
    // A new buffer with a copy of the pixels, count 0.
    virtual IMA_PixelData* clone() const = 0;
    // The buffer's recursive lock.
    virtual void lock() = 0;
    virtual void unlock() = 0;
    virtual unsigned long long pixelFormat() const = 0;
    // Start of the row (rows lie bytesPerLine apart); null without an array or
    // for a row past the last.
    virtual void* pixels(unsigned int row) = 0;
    virtual unsigned long long width() const = 0;
    virtual unsigned long long height() const = 0;
    virtual unsigned long long bytesPerPixel() const = 0;
    virtual unsigned long long bytesPerLine() const = 0;
    // The pixels are discarded when the size changes.
    virtual void setSize(unsigned long long width, unsigned long long height) = 0;
    virtual void* getObject() const = 0;
    // Replaces the object behind the buffer; the buffer owns it from then on.
    virtual void setObject(void* object) = 0;
};

// Holds one reference to a pixel buffer.
class IMA_PixelDataPtr {
public:
    IMA_PixelDataPtr() : p(nullptr) {}
    explicit IMA_PixelDataPtr(IMA_PixelData* data) : p(data)
    {
        if (p)
            p->incRef();
    }
    IMA_PixelDataPtr(IMA_PixelDataPtr const& o) : p(o.p)
    {
        if (p)
            p->incRef();
    }
    ~IMA_PixelDataPtr()
    {
        if (p)
            p->decRef();
    }
    IMA_PixelDataPtr& operator=(IMA_PixelData* data)
    {
        // The new reference first: assigning the held buffer again must not
        // destroy it on the way.
        if (data)
            data->incRef();
        IMA_PixelData* old = p;
        p = data;
        if (old)
            old->decRef();
        return *this;
    }
    IMA_PixelDataPtr& operator=(IMA_PixelDataPtr const& o) { return *this = o.p; }
    IMA_PixelData* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }

    IMA_PixelData* p;
};

// ---- The entry point ----------------------------------------------------

// Each plug-in defines it and returns a new driver, or null; the program owns
// the driver and deletes it. The program finds it by IMA_DRIVER_ENTRY_POINT.
#define IMA_EXPORT extern "C" __attribute__((visibility("default")))
IMA_EXPORT IMA_DeviceDriverInterface* ImageAcquisitionDriverCreate();
typedef IMA_DeviceDriverInterface* (*IMA_DriverCreateFunction)();
