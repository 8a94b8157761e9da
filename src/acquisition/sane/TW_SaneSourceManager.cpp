#include "acquisition/sane/TW_SaneSourceManager.h"

#include <sane/sane.h>

#include "core/settings/PR_Preferences.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("UT_TWAIN", text); }

SANE_Handle H(void* handle) { return static_cast<SANE_Handle>(handle); }

// SANE is started once per process and kept for the whole run: the scanner
// plug-in loaded by the capture host calls into the same library, and an
// sane_exit here would close the devices it holds.
bool StartSane()
{
    static const bool started = [] {
        SANE_Int version = 0;
        return sane_init(&version, nullptr) == SANE_STATUS_GOOD;
    }();
    return started;
}

// The source's own window: one field per settable option of the device,
// each change sent to the device at once (the other fields then show what
// the device made of it); Scan and Close report to the manager.
class SaneSourceWindow : public QDialog {
public:
    SaneSourceWindow(SANE_Handle handle, std::function<void()> scan, std::function<void()> close)
        : m_handle(handle), m_close(std::move(close))
    {
        setObjectName(TW_SaneSourceManager::kSourceWindowName);
        setWindowTitle(Tr("Scanner"));
        setWindowModality(Qt::ApplicationModal);
        auto* layout = new QVBoxLayout(this);
        auto* form = new QFormLayout;
        layout->addLayout(form);
        SANE_Int count = 0;
        if (const SANE_Option_Descriptor* first = sane_get_option_descriptor(handle, 0);
            first && first->type == SANE_TYPE_INT &&
            sane_control_option(handle, 0, SANE_ACTION_GET_VALUE, &count, nullptr) == SANE_STATUS_GOOD) {
            for (SANE_Int i = 1; i < count; ++i)
                addField(form, i);
        }
        auto* buttons = new QHBoxLayout;
        // What the scans gave so far: the pages go elsewhere (the element,
        // a dialog after Close), so the window says that they went.
        m_status = new QLabel(this);
        m_status->setObjectName("statusLabel");
        buttons->addWidget(m_status);
        SetPagesSent(0);
        auto* scanButton = new QPushButton(Tr("Scan"), this);
        scanButton->setObjectName("scanButton");
        auto* closeButton = new QPushButton(Tr("Close"), this);
        closeButton->setObjectName("closeButton");
        buttons->addStretch();
        buttons->addWidget(scanButton);
        buttons->addWidget(closeButton);
        layout->addLayout(buttons);
        connect(scanButton, &QPushButton::clicked, this, [scan] { scan(); });
        connect(closeButton, &QPushButton::clicked, this, [this] { m_close(); });
        refresh();
    }

    void SetPagesSent(int pages)
    {
        m_status->setText(pages ? Tr("Pages scanned: %1").arg(pages) : Tr("No page scanned"));
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        // The manager closes the window once the session disabled the source.
        event->ignore();
        m_close();
    }
    void reject() override { m_close(); }

private:
    struct Field {
        SANE_Int index;
        QWidget* widget;
    };

    void addField(QFormLayout* form, SANE_Int index)
    {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(m_handle, index);
        if (!d || !d->name || !*d->name || !SANE_OPTION_IS_SETTABLE(d->cap) || d->size <= 0)
            return;
        QWidget* widget = nullptr;
        if (d->type == SANE_TYPE_STRING && d->constraint_type == SANE_CONSTRAINT_STRING_LIST) {
            auto* combo = new QComboBox(this);
            for (const SANE_String_Const* s = d->constraint.string_list; s && *s; ++s)
                combo->addItem(QString::fromUtf8(*s));
            connect(combo, &QComboBox::textActivated, this, [this, index](const QString& text) {
                QByteArray value = text.toUtf8();
                const SANE_Option_Descriptor* od = sane_get_option_descriptor(m_handle, index);
                value.resize(std::max<int>(od ? od->size : 0, value.size() + 1), '\0');
                set(index, value.data());
            });
            widget = combo;
        } else if ((d->type == SANE_TYPE_INT || d->type == SANE_TYPE_FIXED) && d->size == sizeof(SANE_Word) &&
                   d->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
            auto* combo = new QComboBox(this);
            const SANE_Word* list = d->constraint.word_list;
            for (SANE_Word k = 1; list && k <= list[0]; ++k)
                combo->addItem(d->type == SANE_TYPE_FIXED ? QString::number(SANE_UNFIX(list[k]))
                                                          : QString::number(list[k]),
                               list[k]);
            connect(combo, &QComboBox::activated, this, [this, index, combo](int at) {
                SANE_Word value = combo->itemData(at).toInt();
                set(index, &value);
            });
            widget = combo;
        } else if (d->type == SANE_TYPE_INT && d->size == sizeof(SANE_Word)) {
            auto* spin = new QSpinBox(this);
            if (d->constraint_type == SANE_CONSTRAINT_RANGE)
                spin->setRange(d->constraint.range->min, d->constraint.range->max);
            else
                spin->setRange(INT_MIN, INT_MAX);
            connect(spin, &QSpinBox::valueChanged, this, [this, index](int v) {
                SANE_Word value = v;
                set(index, &value);
            });
            widget = spin;
        } else if (d->type == SANE_TYPE_FIXED && d->size == sizeof(SANE_Word)) {
            auto* spin = new QDoubleSpinBox(this);
            spin->setDecimals(2);
            if (d->constraint_type == SANE_CONSTRAINT_RANGE)
                spin->setRange(SANE_UNFIX(d->constraint.range->min), SANE_UNFIX(d->constraint.range->max));
            else
                spin->setRange(-1e6, 1e6);
            connect(spin, &QDoubleSpinBox::valueChanged, this, [this, index](double v) {
                SANE_Word value = SANE_FIX(v);
                set(index, &value);
            });
            widget = spin;
        } else if (d->type == SANE_TYPE_BOOL && d->size == sizeof(SANE_Word)) {
            auto* box = new QCheckBox(this);
            connect(box, &QCheckBox::toggled, this, [this, index](bool on) {
                SANE_Word value = on ? SANE_TRUE : SANE_FALSE;
                set(index, &value);
            });
            widget = box;
        }
        if (!widget)
            return;
        widget->setObjectName(QString::fromUtf8(d->name));
        widget->setToolTip(QString::fromUtf8(d->desc ? d->desc : ""));
        form->addRow(QString::fromUtf8(d->title ? d->title : d->name), widget);
        m_fields.push_back({index, widget});
    }

    void set(SANE_Int index, void* value)
    {
        if (m_refreshing)
            return;
        SANE_Int info = 0;
        sane_control_option(m_handle, index, SANE_ACTION_SET_VALUE, value, &info);
        refresh();
    }

    // Every field shows the device's value and whether the option applies now.
    void refresh()
    {
        m_refreshing = true;
        for (const Field& f : m_fields) {
            const SANE_Option_Descriptor* d = sane_get_option_descriptor(m_handle, f.index);
            if (!d)
                continue;
            f.widget->setEnabled(SANE_OPTION_IS_ACTIVE(d->cap));
            if (!SANE_OPTION_IS_ACTIVE(d->cap))
                continue;
            std::vector<char> value(static_cast<size_t>(std::max<SANE_Int>(d->size, sizeof(SANE_Word))) + 1, '\0');
            if (sane_control_option(m_handle, f.index, SANE_ACTION_GET_VALUE, value.data(), nullptr) !=
                SANE_STATUS_GOOD)
                continue;
            SANE_Word word = 0;
            std::memcpy(&word, value.data(), sizeof word);
            if (auto* combo = qobject_cast<QComboBox*>(f.widget)) {
                const int at = d->type == SANE_TYPE_STRING ? combo->findText(QString::fromUtf8(value.data()))
                                                           : combo->findData(word);
                if (at >= 0)
                    combo->setCurrentIndex(at);
            } else if (auto* spin = qobject_cast<QSpinBox*>(f.widget)) {
                spin->setValue(word);
            } else if (auto* dspin = qobject_cast<QDoubleSpinBox*>(f.widget)) {
                dspin->setValue(SANE_UNFIX(word));
            } else if (auto* box = qobject_cast<QCheckBox*>(f.widget)) {
                box->setChecked(word != SANE_FALSE);
            }
        }
        m_refreshing = false;
    }

    SANE_Handle m_handle;
    QLabel* m_status = nullptr;
    std::function<void()> m_close;
    std::vector<Field> m_fields;
    bool m_refreshing = false;
};

} // namespace

TW_SaneSourceManager::TW_SaneSourceManager() = default;

TW_SaneSourceManager::~TW_SaneSourceManager()
{
    closeSourceWindow();
    if (m_handle) {
        sane_cancel(H(m_handle));
        sane_close(H(m_handle));
    }
    // SANE stays started: the scanner plug-in shares the library with us.
}

TW_UINT16 TW_SaneSourceManager::ConditionFor(int saneStatus)
{
    // A device that stopped answering (unplugged, switched off) is the
    // protocol's offline device; anything else is a failed operation.
    return saneStatus == SANE_STATUS_IO_ERROR ? TWCC_CHECKDEVICEONLINE : TWCC_OPERATIONERROR;
}

TW_UINT16 TW_SaneSourceManager::fail(TW_UINT16 condition)
{
    m_condition = condition;
    return TWRC_FAILURE;
}

TW_UINT16 TW_SaneSourceManager::Entry(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 group, TW_UINT16 dat,
                                      TW_UINT16 msg, void* data)
{
    if (origin)
        m_app = *origin;
    if (group == DG_CONTROL)
        return control(dest, dat, msg, data);
    if (group == DG_IMAGE) {
        if (!m_handle)
            return fail(TWCC_SEQERROR);
        return image(dat, data);
    }
    return fail(TWCC_BADVALUE);
}

TW_UINT16 TW_SaneSourceManager::control(TW_IDENTITY*, TW_UINT16 dat, TW_UINT16 msg, void* data)
{
    switch (dat) {
    case DAT_PARENT:
        if (msg == MSG_OPENDSM) {
            if (m_open)
                return fail(TWCC_SEQERROR);
            if (!StartSane())
                return fail(TWCC_BUMMER);
            m_open = true;
            return TWRC_SUCCESS;
        }
        if (msg == MSG_CLOSEDSM) {
            if (!m_open || m_handle)
                return fail(TWCC_SEQERROR);
            // Closing the manager never ends SANE: the scanner plug-in may
            // hold a device of the same library open, and sane_exit would
            // close it under its feet.
            m_open = false;
            m_devices.clear();
            return TWRC_SUCCESS;
        }
        return fail(TWCC_BADVALUE);
    case DAT_STATUS: {
        if (!data)
            return fail(TWCC_BADVALUE);
        auto* status = static_cast<TW_STATUS*>(data);
        status->ConditionCode = m_condition;
        m_condition = TWCC_SUCCESS;
        return TWRC_SUCCESS;
    }
    case DAT_CALLBACK:
        if (msg != MSG_REGISTER_CALLBACK || !data)
            return fail(TWCC_BADVALUE);
        m_callback = static_cast<TW_CALLBACK*>(data)->CallBackProc;
        return TWRC_SUCCESS;
    case DAT_IDENTITY:
        if (!m_open)
            return fail(TWCC_SEQERROR);
        return identity(msg, static_cast<TW_IDENTITY*>(data));
    case DAT_USERINTERFACE:
        if (!m_handle)
            return fail(TWCC_SEQERROR);
        if (msg == MSG_ENABLEDS) {
            const auto* ui = static_cast<const TW_USERINTERFACE*>(data);
            m_withoutUI = ui && !ui->ShowUI;
            ++m_enabling;
            if (m_withoutUI) {
                closeSourceWindow();
                notifyLater(MSG_XFERREADY);
            } else {
                showSourceWindow();
            }
            return TWRC_SUCCESS;
        }
        if (msg == MSG_DISABLEDS) {
            m_withoutUI = false;
            ++m_enabling;
            endPage();
            closeSourceWindow();
            return TWRC_SUCCESS;
        }
        return fail(TWCC_BADVALUE);
    case DAT_SETUPMEMXFER: {
        if (!m_handle || !data)
            return fail(TWCC_SEQERROR);
        if (!startPage())
            return TWRC_FAILURE;
        auto* setup = static_cast<TW_SETUPMEMXFER*>(data);
        const TW_UINT32 line = static_cast<TW_UINT32>(std::max(m_page.bytesPerLine, 1));
        setup->MinBufSize = line;
        setup->Preferred = line * std::max<TW_UINT32>(1, 65536 / line);
        setup->MaxBufSize = setup->Preferred;
        return TWRC_SUCCESS;
    }
    case DAT_PENDINGXFERS: {
        if (!m_handle || !data)
            return fail(TWCC_SEQERROR);
        auto* pending = static_cast<TW_PENDINGXFERS*>(data);
        if (msg == MSG_ENDXFER) {
            if (m_pageRunning && m_rowsRead > 0 && m_rowsRead == m_page.lines)
                if (auto* window = static_cast<SaneSourceWindow*>(m_window.data()))
                    window->SetPagesSent(++m_pagesSent);
            // A feeder does not say how many pages follow: the next start tells.
            pending->Count = feederSource() ? 0xFFFF : 0;
            m_pageRunning = false;
            m_page = TW_SanePage();
            if (pending->Count == 0) {
                endPage();
                // Without a window nobody else closes the source.
                if (m_withoutUI)
                    notifyLater(MSG_CLOSEDSREQ);
            }
            return TWRC_SUCCESS;
        }
        if (msg == MSG_RESET) {
            pending->Count = 0;
            endPage();
            if (m_withoutUI)
                notifyLater(MSG_CLOSEDSREQ);
            return TWRC_SUCCESS;
        }
        return fail(TWCC_BADVALUE);
    }
    default:
        return fail(TWCC_BADVALUE);
    }
}

void TW_SaneSourceManager::listDevices()
{
    m_devices.clear();
    const SANE_Device** list = nullptr;
    if (sane_get_devices(&list, SANE_TRUE) != SANE_STATUS_GOOD || !list)
        return;
    for (const SANE_Device** d = list; *d; ++d)
        m_devices.push_back({(*d)->name ? (*d)->name : "", (*d)->vendor ? (*d)->vendor : "",
                             (*d)->model ? (*d)->model : ""});
}

void TW_SaneSourceManager::fillIdentity(size_t index, TW_IDENTITY& id) const
{
    id = TW_IDENTITY();
    id.Id = static_cast<TW_UINT32>(index + 1);
    id.ProtocolMajor = 1;
    id.ProtocolMinor = 9;
    id.SupportedGroups = DG_CONTROL | DG_IMAGE;
    TW_SetStr32(id.Manufacturer, m_devices[index].vendor);
    TW_SetStr32(id.ProductFamily, m_devices[index].model);
    TW_SetStr32(id.ProductName, m_devices[index].name);
}

TW_UINT16 TW_SaneSourceManager::identity(TW_UINT16 msg, TW_IDENTITY* id)
{
    if (!id)
        return fail(TWCC_BADVALUE);
    switch (msg) {
    case MSG_GETFIRST:
        listDevices();
        m_next = 0;
        [[fallthrough]];
    case MSG_GETNEXT:
        if (m_next >= m_devices.size())
            return TWRC_ENDOFLIST;
        fillIdentity(m_next++, *id);
        return TWRC_SUCCESS;
    case MSG_GETDEFAULT: {
        if (m_devices.empty())
            listDevices();
        if (m_devices.empty())
            return fail(TWCC_NODS);
        size_t at = 0;
        for (size_t i = 0; i < m_devices.size(); ++i)
            if (m_devices[i].name == m_default)
                at = i;
        fillIdentity(at, *id);
        return TWRC_SUCCESS;
    }
    case MSG_USERSELECT:
        return userSelect(*id);
    case MSG_OPENDS: {
        if (m_handle)
            return fail(TWCC_SEQERROR);
        if (m_devices.empty())
            listDevices();
        const size_t index = id->Id - 1;
        if (id->Id == 0 || index >= m_devices.size() || m_devices[index].name != TW_GetStr32(id->ProductName))
            return fail(TWCC_NODS);
        SANE_Handle handle = nullptr;
        if (sane_open(m_devices[index].name.c_str(), &handle) != SANE_STATUS_GOOD || !handle)
            return fail(TWCC_OPERATIONERROR);
        m_handle = handle;
        m_openName = m_devices[index].name;
        m_source = *id;
        return TWRC_SUCCESS;
    }
    case MSG_CLOSEDS:
        if (!m_handle || m_window)
            return fail(TWCC_SEQERROR);
        endPage();
        sane_close(H(m_handle));
        m_handle = nullptr;
        m_openName.clear();
        return TWRC_SUCCESS;
    default:
        return fail(TWCC_BADVALUE);
    }
}

TW_UINT16 TW_SaneSourceManager::userSelect(TW_IDENTITY& id)
{
    listDevices();
    QDialog chooser;
    chooser.setObjectName(kChooserName);
    chooser.setWindowTitle(Tr("Select Source"));
    auto* layout = new QVBoxLayout(&chooser);
    auto* list = new QListWidget(&chooser);
    list->setObjectName("sources");
    for (const Device& d : m_devices) {
        auto* item = new QListWidgetItem(QString::fromStdString(d.vendor + " " + d.model + " (" + d.name + ")"), list);
        item->setData(Qt::UserRole, QString::fromStdString(d.name));
        if (d.name == m_default || list->count() == 1)
            list->setCurrentItem(item);
    }
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &chooser);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &chooser, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &chooser, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &chooser, &QDialog::accept);
    layout->addWidget(buttons);
    if (chooser.exec() != QDialog::Accepted || list->currentRow() < 0 ||
        static_cast<size_t>(list->currentRow()) >= m_devices.size())
        return TWRC_CANCEL;
    const size_t at = static_cast<size_t>(list->currentRow());
    fillIdentity(at, id);
    m_default = m_devices[at].name;
    return TWRC_SUCCESS;
}

void TW_SaneSourceManager::notify(TW_UINT16 msg)
{
    if (m_callback)
        m_callback(&m_source, &m_app, DG_CONTROL, DAT_NULL, msg, nullptr);
}

void TW_SaneSourceManager::notifyLater(TW_UINT16 msg)
{
    if (!m_later)
        m_later = std::make_unique<QObject>();
    QTimer::singleShot(0, m_later.get(), [this, msg, enabling = m_enabling] {
        if (enabling == m_enabling)
            notify(msg);
    });
}

void TW_SaneSourceManager::showSourceWindow()
{
    closeSourceWindow();
    m_pagesSent = 0;
    m_window = new SaneSourceWindow(
        H(m_handle), [this] { notify(MSG_XFERREADY); }, [this] { notify(MSG_CLOSEDSREQ); });
    m_window->show();
}

void TW_SaneSourceManager::closeSourceWindow()
{
    if (m_window) {
        m_window->hide();
        m_window->deleteLater();
        m_window.clear();
    }
}

bool TW_SaneSourceManager::feederSource() const
{
    char value[256] = {};
    SANE_Int count = 0;
    if (sane_control_option(H(m_handle), 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
        return false;
    for (SANE_Int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(H(m_handle), i);
        if (!d || !d->name || std::strcmp(d->name, "source") != 0 || d->type != SANE_TYPE_STRING ||
            d->size <= 0 || d->size > int(sizeof value) || !SANE_OPTION_IS_ACTIVE(d->cap))
            continue;
        if (sane_control_option(H(m_handle), i, SANE_ACTION_GET_VALUE, value, nullptr) != SANE_STATUS_GOOD)
            return false;
        const QString source = QString::fromUtf8(value, static_cast<int>(strnlen(value, sizeof value)));
        return source.contains("Feeder", Qt::CaseInsensitive) || source.contains("ADF", Qt::CaseInsensitive);
    }
    return false;
}

bool TW_SaneSourceManager::startPage()
{
    if (m_pageRunning)
        return true;
    SANE_Handle handle = H(m_handle);
    const int64_t maximum = PR_Preferences::GetMaximumSingleBitmapSize();
    std::vector<TW_SaneFrame> frames;
    // A three-pass device sends a frame per component, each started anew;
    // no page has more than three.
    for (;;) {
        SANE_Parameters p;
        SANE_Status status = sane_start(handle);
        if (status == SANE_STATUS_GOOD)
            status = sane_get_parameters(handle, &p);
        if (status != SANE_STATUS_GOOD) {
            sane_cancel(handle);
            m_condition = ConditionFor(status);
            return false;
        }
        TW_SaneFrame frame;
        frame.format = int(p.format);
        frame.bytesPerLine = p.bytes_per_line;
        frame.pixelsPerLine = p.pixels_per_line;
        frame.lines = p.lines;
        frame.depth = p.depth;
        // A page announced too large for one bitmap is not read: the session refuses it by its size.
        const bool announcedTooLarge = p.lines > 0 && p.pixels_per_line > 0 &&
                                       int64_t(p.pixels_per_line) * p.lines > maximum / 4;
        if (!announcedTooLarge) {
            SANE_Status failed = SANE_STATUS_GOOD;
            const bool read = TW_ReadSaneFrame(frame, TW_SaneFrameByteLimit(frame, maximum),
                                               [handle, &failed](unsigned char* out, int max, int* count) {
                                                   SANE_Int len = 0;
                                                   const SANE_Status status = sane_read(handle, out, max, &len);
                                                   *count = len;
                                                   if (status == SANE_STATUS_EOF)
                                                       return 1;
                                                   if (status != SANE_STATUS_GOOD)
                                                       failed = status;
                                                   return status == SANE_STATUS_GOOD ? 0 : -1;
                                               });
            if (!read) {
                sane_cancel(handle);
                m_condition = ConditionFor(failed);
                return false;
            }
        }
        frames.push_back(std::move(frame));
        if (p.last_frame || announcedTooLarge || frames.size() >= 3)
            break;
    }
    // What is not described stays without samples: the session skips it.
    TW_AssembleSanePage(frames, maximum, m_page);
    m_pageRunning = true;
    m_rowsRead = 0;
    return true;
}

void TW_SaneSourceManager::endPage()
{
    if (m_handle)
        sane_cancel(H(m_handle));
    m_pageRunning = false;
    m_page = TW_SanePage();
}

TW_UINT16 TW_SaneSourceManager::image(TW_UINT16 dat, void* data)
{
    if (!data || !m_pageRunning)
        return fail(TWCC_SEQERROR);
    if (dat == DAT_IMAGEINFO) {
        auto* info = static_cast<TW_IMAGEINFO*>(data);
        *info = TW_IMAGEINFO();
        SANE_Word resolution = 0;
        SANE_Int count = 0;
        sane_control_option(H(m_handle), 0, SANE_ACTION_GET_VALUE, &count, nullptr);
        for (SANE_Int i = 1; i < count; ++i) {
            const SANE_Option_Descriptor* d = sane_get_option_descriptor(H(m_handle), i);
            if (d && d->name && std::strcmp(d->name, "resolution") == 0 &&
                d->size == sizeof(SANE_Word) &&
                sane_control_option(H(m_handle), i, SANE_ACTION_GET_VALUE, &resolution, nullptr) ==
                    SANE_STATUS_GOOD) {
                if (d->type == SANE_TYPE_FIXED)
                    resolution = static_cast<SANE_Word>(SANE_UNFIX(resolution));
                break;
            }
        }
        info->XResolution.Whole = info->YResolution.Whole = static_cast<TW_INT16>(resolution);
        info->ImageWidth = m_page.pixelsPerLine;
        info->ImageLength = m_page.lines;
        info->SamplesPerPixel = static_cast<TW_INT16>(m_page.samples);
        for (int s = 0; s < m_page.samples; ++s)
            info->BitsPerSample[s] = static_cast<TW_INT16>(m_page.depth);
        info->BitsPerPixel = static_cast<TW_INT16>(m_page.samples * m_page.depth);
        info->PixelType = m_page.samples == 3 ? 2 : m_page.depth == 1 ? 0 : 1;
        info->Compression = TWCP_NONE;
        return TWRC_SUCCESS;
    }
    if (dat != DAT_IMAGEMEMXFER)
        return fail(TWCC_BADVALUE);
    auto* transfer = static_cast<TW_IMAGEMEMXFER*>(data);
    const int line = m_page.bytesPerLine;
    if (line <= 0 || m_page.tooLarge || !transfer->Memory.TheMem)
        return fail(TWCC_BADVALUE);
    const TW_UINT32 rows =
        std::min<TW_UINT32>(transfer->Memory.Length / TW_UINT32(line), TW_UINT32(m_page.lines - m_rowsRead));
    if (rows == 0 && m_rowsRead < m_page.lines)
        return fail(TWCC_BADVALUE);
    if (rows > 0)
        std::memcpy(transfer->Memory.TheMem, m_page.bytes.data() + size_t(m_rowsRead) * size_t(line),
                    size_t(rows) * size_t(line));
    transfer->Compression = TWCP_NONE;
    transfer->BytesPerRow = TW_UINT32(line);
    transfer->Columns = TW_UINT32(m_page.pixelsPerLine);
    transfer->Rows = rows;
    transfer->XOffset = 0;
    transfer->YOffset = TW_UINT32(m_rowsRead);
    transfer->BytesWritten = rows * TW_UINT32(line);
    m_rowsRead += int(rows);
    return m_rowsRead < m_page.lines ? TWRC_SUCCESS : TWRC_XFERDONE;
}
