#pragma once

#include <QComboBox>

// A closed drop-down list that tells its owner it is about to drop down, so that the owner can
// fill it before the list opens.
class DropDownComboBox : public QComboBox {
    Q_OBJECT

public:
    using QComboBox::QComboBox;

    void showPopup() override;

signals:
    void dropDown();
};
