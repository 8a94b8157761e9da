#pragma once
// The fields shared by the two value widgets of the curve editor: one line
// edit per field with its stored (value, no-value) pair, the text rule, the
// commit on Return or on a changed focus loss, and Escape back to the stored
// pairs. The widget owning it sends the commits as its own signal.

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class GUT_LineEdit;
class QLabel;
class QLineEdit;
class QWidget;

class CValueFields : public QObject {
    Q_OBJECT
public:
    enum class Commit { byReturn, byFocusLoss };
    // commit(field, value, how) is called after each commit; a focus loss that
    // commits nothing calls checked(field).
    CValueFields(QWidget* owner, int count, int decimals);

    void SetField(int field, double value, bool noValue);
    double GetField(int field) const;
    void EnableField(int field, bool enable);
    GUT_LineEdit* GetLineEdit(int field) const;
    void RestoreAll(); // Escape: every field back to its stored pair
    QLabel* Picture(QWidget* parent, const char* resourceName) const;

    static QString FieldText(double value, bool noValue, int decimals);

    std::function<void(int field, double value, Commit how)> onCommit;
    std::function<void(int field)> onFocusChecked;

    void ReturnPressed(int field);
    void LostFocus(int field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CommitField(int field, Commit how);

    struct Field {
        GUT_LineEdit* edit = nullptr;
        double value = 0.0;
        bool noValue = false;
    };
    std::vector<Field> m_fields;
    int m_decimals;
};
