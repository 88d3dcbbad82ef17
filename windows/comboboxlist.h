#pragma once

#include "userinterface.h"

class QComboBox;

// Lends a combo box to the engine's list fills. Adding an entry chooses none: a list shows an
// entry only once the user has picked it.
class ComboBoxList : public ListControlInterface {
public:
    explicit ComboBoxList(QComboBox* combo) : m_combo(combo) {}

    void clear() override;
    void addItem(const QString& text) override;

private:
    QComboBox* m_combo;
};
