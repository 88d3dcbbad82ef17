#pragma once

#include "userinterface.h"

#include <QStringList>

// A list control that keeps its items, and counts how often it was cleared.
class RecordingList : public ListControlInterface {
public:
    void clear() override
    {
        items.clear();
        ++clears;
    }
    void addItem(const QString& text) override { items.append(text); }

    QStringList items;
    int clears = 0;
};
