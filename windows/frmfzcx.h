#pragma once

#include "comboboxlist.h"

#include <QDialog>

class DropDownComboBox;
class MessageBoxInterface;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
struct Module1;

// The copy dialog "选择条件": the source and destination account sets and years and, for a
// custom template, its name. OK checks the choices in a fixed order, confirms, makes sure the
// source holds the template and runs the copy; the dialog stays open for the next copy.
//
// The dialog loads at the first thing done with it (setting the prompt or showing it): Load
// connects and fills the account lists. A Load that finds no connection shows the failure
// once and closes the dialog before it is ever shown.
class frmfzcx : public QDialog {
    Q_OBJECT

public:
    frmfzcx(Module1& m, MessageBoxInterface& messages, QWidget* parent = nullptr);

    // Sets the prompt of a custom template; loads the dialog first.
    void setLabel6Caption(const QString& prompt);
    // Loads the dialog if need be and shows it modally; returns at once when Load closed it.
    int showModal();
    // Runs Load once; false when Load closed the dialog.
    bool ensureLoaded();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void createControls();
    void Load();
    void comn1DropDown();
    void comn2DropDown();
    void yearDropDown(DropDownComboBox* accounts, DropDownComboBox* years,
                      const QString& chooseAccountMessage, QString& account, bool source);
    void cmdOKClick();

    Module1& m_;
    MessageBoxInterface& messages_;
    bool loaded_ = false;
    bool closedByLoad_ = false;

    QLabel* Label6 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QLabel* Label4 = nullptr;
    DropDownComboBox* comzt = nullptr;
    DropDownComboBox* comn1 = nullptr;
    QLabel* Label3 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QLabel* Label1 = nullptr;
    DropDownComboBox* comzt2 = nullptr;
    DropDownComboBox* comn2 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* Text1 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdqx = nullptr;
};
