#pragma once

#include <QString>

// The numbered notes on how to use the tool, as the About box shows them.
QString usageNotes();
