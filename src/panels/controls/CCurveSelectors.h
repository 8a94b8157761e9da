#pragma once
// The two drop-down lists of the curve editor: which function of the level is
// edited, and its curve type. Only a user's choice is reported; rebuilding and
// selecting by program stay silent so the editor does not answer its own changes.

#include "panels/curves/FunctionDescription.h"

#include <QComboBox>

#include <vector>

class CCurvePickerDlg : public QComboBox {
    Q_OBJECT
public:
    enum enCurveSet { eNoCurves = 0, eCameraCurves = 1, ePegCurves = 2, eElementCurves = 3 };

    CCurvePickerDlg(QWidget* parent, const char* name);

    // Rebuilds the entries of the set (above 3 counts as 0), selects its
    // default entry, then enables or disables the list.
    void EnableCurvePicker(bool enable, int set, bool proportionalScaling);
    // The first entry of that kind; no such entry leaves the current one.
    void SelectCurve(enSPFunctionType kind);
    void addComboItem(const QString& text, enSPFunctionType kind);
    enSPFunctionType KindAt(int index) const;

signals:
    void CurveSelected(enSPFunctionType kind);

public slots:
    void OnComboChanged(int index);

private:
    std::vector<enSPFunctionType> m_kinds;
};

class CCurveTypeDlg : public QComboBox {
    Q_OBJECT
public:
    CCurveTypeDlg(enSPCurveType unused, QWidget* parent, const char* name);

    void EnableCurveType(bool enable, bool interpolation, bool spline, bool velocityBased);
    void SelectCurveType(enSPCurveType type);
    // kSPCurveNone for an index without entry.
    enSPCurveType GetCurveType(int index) const;
    void addComboItem(const QString& text, enSPCurveType type);

private:
    std::vector<enSPCurveType> m_types;
};
