/*
 * Fills two combo boxes whose entries each stand for an enum value, kept in a vector parallel to
 * the list: the entry at index i has its value at position i. List and vector are emptied together
 * and grow together through addComboItem, so items must not be added any other way. A user's pick
 * runs from Qt's activated signal through OnComboChanged to CurveSelected, while the type list is
 * read with GetCurveType.
 */
#include "panels/controls/CCurveSelectors.h"

#include <QSignalBlocker>

CCurvePickerDlg::CCurvePickerDlg(QWidget* parent, const char* name) : QComboBox(parent)
{
    if (name)
        setObjectName(QString::fromUtf8(name));
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // activated follows a user's pick, even of the entry already current, and not setCurrentIndex
    // or clear, so a rebuild never ends in CurveSelected.
    connect(this, qOverload<int>(&QComboBox::activated), this, &CCurvePickerDlg::OnComboChanged);
}

void CCurvePickerDlg::EnableCurvePicker(bool enable, int set, bool proportionalScaling)
{
    clear();
    m_kinds.clear();
    enSPFunctionType initial = kSPFunctionNone;
    switch (set) {
    case eCameraCurves:
        addComboItem(tr("FOV"), kSPFieldOfView);
        initial = kSPFieldOfView;
        break;
    case ePegCurves:
    case eElementCurves:
        addComboItem(tr("Motion path"), kSPMotionPath);
        // From here the indexes shift with the set: Velocity-based is index 2 for a peg but 1 for
        // an element. Find entries by kind, not by a fixed index.
        if (set == ePegCurves)
            addComboItem(tr("Pivot path"), kSPPivotPoint);
        addComboItem(tr("Velocity-based"), kSPVelocity);
        addComboItem(tr("Rotation"), kSPRotationAngle);
        addComboItem(tr("Skewing"), kSPSkewingAngle);
        addComboItem(tr("H-Scale"), kSPScaleEW);
        // Proportional scaling edits both scales through H-Scale.
        if (!proportionalScaling)
            addComboItem(tr("V-Scale"), kSPScaleNS);
        initial = kSPMotionPath;
        break;
    default:
        addComboItem(tr("None"), kSPFunctionNone);
        break;
    }
    // Has to follow the switch, because the search needs m_kinds filled.
    SelectCurve(initial);
    setEnabled(enable);
}

void CCurvePickerDlg::SelectCurve(enSPFunctionType kind)
{
    for (size_t i = 0; i < m_kinds.size(); ++i)
        if (m_kinds[i] == kind) {
            const QSignalBlocker quiet(this);
            setCurrentIndex(static_cast<int>(i));
            return;
        }
}

void CCurvePickerDlg::addComboItem(const QString& text, enSPFunctionType kind)
{
    // QComboBox makes the first item added to an empty list current, which would raise its index
    // signals without the blocker.
    const QSignalBlocker quiet(this);
    addItem(text);
    m_kinds.push_back(kind);
}

enSPFunctionType CCurvePickerDlg::KindAt(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_kinds.size()))
        return kSPFunctionNone;
    return m_kinds[static_cast<size_t>(index)];
}

void CCurvePickerDlg::OnComboChanged(int index)
{
    if (index < 0 || index >= static_cast<int>(m_kinds.size()))
        return;
    emit CurveSelected(m_kinds[static_cast<size_t>(index)]);
}

CCurveTypeDlg::CCurveTypeDlg(enSPCurveType, QWidget* parent, const char* name) : QComboBox(parent)
{
    if (name)
        setObjectName(QString::fromUtf8(name));
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
}

void CCurveTypeDlg::EnableCurveType(bool enable, bool interpolation, bool spline, bool velocityBased)
{
    setEnabled(enable);
    const QSignalBlocker quiet(this);
    clear();
    m_types.clear();
    // Types not offered are left out, so an index has no fixed meaning: with only spline and
    // velocityBased set, index 0 is kSPCurveSpline. With no flag set the list stays empty.
    if (interpolation)
        addComboItem(tr("Interpolation"), kSPCurveNone);
    if (spline)
        addComboItem(tr("Spline"), kSPCurveSpline);
    if (velocityBased)
        addComboItem(tr("Velocity-based"), kSPCurveVelocityBased);
}

// A type left out by the last rebuild is not found, and the current entry stays.
void CCurveTypeDlg::SelectCurveType(enSPCurveType type)
{
    for (size_t i = 0; i < m_types.size(); ++i)
        if (m_types[i] == type) {
            const QSignalBlocker quiet(this);
            setCurrentIndex(static_cast<int>(i));
            return;
        }
}

enSPCurveType CCurveTypeDlg::GetCurveType(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_types.size()))
        return kSPCurveNone;
    return m_types[static_cast<size_t>(index)];
}

void CCurveTypeDlg::addComboItem(const QString& text, enSPCurveType type)
{
    const QSignalBlocker quiet(this);
    addItem(text);
    m_types.push_back(type);
}
