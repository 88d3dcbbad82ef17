#include "toolappearance.h"

#include <QFont>
#include <QFontDatabase>
#include <QPixmap>

QIcon toolWindowIcon()
{
    return QIcon(QStringLiteral(":/artwork/windowicon.png"));
}

QIcon treeNodeIcon()
{
    return QIcon(QStringLiteral(":/artwork/nodeicon.png"));
}

QPixmap treeBackground()
{
    return QPixmap(QStringLiteral(":/artwork/treebackground.png"));
}

void installFontSubstitutes()
{
    const QString songti = QStringLiteral("宋体");
    if (QFontDatabase::hasFamily(songti))
        return;
    QFont::insertSubstitutions(songti, {QStringLiteral("SimSun"), QStringLiteral("NSimSun"),
                                        QStringLiteral("WenQuanYi Micro Hei"),
                                        QStringLiteral("Noto Sans CJK SC"),
                                        QStringLiteral("Noto Serif CJK SC")});
}

QFont songtiFont(int pointSize)
{
    QFont font(QStringLiteral("宋体"), pointSize);
    font.setBold(false);
    return font;
}
