#include "comboboxlist.h"

#include <QComboBox>

void ComboBoxList::clear()
{
    m_combo->clear();
}

void ComboBoxList::addItem(const QString& text)
{
    // A closed list would choose its first entry on its own when that entry arrives.
    const int chosen = m_combo->currentIndex();
    m_combo->addItem(text);
    m_combo->setCurrentIndex(chosen);
}
