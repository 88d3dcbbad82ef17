#pragma once

#include <QIcon>

class QFont;

// The 16 x 16 icon that every window of the tool carries.
QIcon toolWindowIcon();

// The image of every node of the template tree.
QIcon treeNodeIcon();

// The tree window's background picture, 1024 x 691.
QPixmap treeBackground();

// The windows name "宋体"; where it is not installed, a CJK font stands in for it.
void installFontSubstitutes();

// "宋体" at the given point size, regular.
QFont songtiFont(int pointSize);
