#pragma once
// The "Search" tab of the Workspace: the search form (text, fields, scope,
// and three groups that open and close: dates, status and the advanced
// switches) and "&Search Now", which runs a search of the current file and
// lists its hits in the bookmark list.

#include "views/SearchCriteria.h"

#include <QScrollArea>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTimer;
class QToolButton;

class CSearchOptionsView : public QScrollArea {
    Q_OBJECT
public:
    enum : int {
        IDD = 175, IDC_ICON = 1028, IDC_TITLE = 1004, IDC_TEXT = 1005, IDC_FIELDS = 1134, IDC_SCOPE_FOLDER = 1130,
        IDC_SCOPE_FILE = 1131, IDC_SEARCH_NOW = 1132, IDC_DATE_GROUP = 1135, IDC_DATE_FIELD = 1044,
        IDC_BETWEEN = 1140, IDC_DATE_FROM = 1045, IDC_AND = 1141, IDC_DATE_TO = 1046, IDC_STATUS_GROUP = 1136,
        IDC_VALID = 1042, IDC_DUPLICATED = 1043, IDC_UPDATED = 1047, IDC_ADVANCE_GROUP = 1139,
        IDC_SUBFOLDERS = 1137, IDC_CASE = 1138
    };
    static constexpr const char* kResultCaption = "Result of searching   Total %ld URLs";

    explicit CSearchOptionsView(QWidget* parent = nullptr);
    ~CSearchOptionsView() override;

    void OnInitialUpdate();
    void SetDefaults();
    // The form's values as criteria.
    SearchCriteria GetCriteria() const;
    void OnSearchNow();
    void OnUpdateSearchNow();

    // Opens or closes one of the groups 1135, 1136 and 1139.
    void ExpandGroup(int groupId, bool open);
    bool IsGroupOpen(int groupId) const;

protected:
    void showEvent(QShowEvent* e) override;
    // A wheel turned over a combo box or a date of the form that does not
    // have the focus scrolls the pane instead of changing the value.
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    struct Group;
    Group* group(int id) const;

    QWidget* m_form;
    QLabel* m_icon;
    QLabel* m_title;
    QLineEdit* m_text;
    QListWidget* m_fields;
    QRadioButton* m_scopeFolder;
    QRadioButton* m_scopeFile;
    QPushButton* m_searchNow;
    QComboBox* m_dateField;
    QDateEdit* m_dateFrom;
    QDateEdit* m_dateTo;
    QCheckBox* m_valid;
    QCheckBox* m_duplicated;
    QCheckBox* m_updated;
    QCheckBox* m_subfolders;
    QCheckBox* m_caseSensitive;
    QTimer* m_updateTimer;
    Group* m_groups[3];
    bool m_bSearching = false;
};
