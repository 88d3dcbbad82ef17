// Draws the tool's artwork into a folder: the 16 x 16 window icon, the 16 x 16 tree node icon,
// and the tree window's 1024 x 691 background. Run once; the PNGs it writes are committed.
//   make_artwork FOLDER        (QT_QPA_PLATFORM=offscreen works; needs a CJK font)

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

namespace {

const QString kCjkFamily = QStringLiteral("WenQuanYi Micro Hei");

// Two overlapping pages, the front one with a blue corner: a template and its copy.
QImage windowIcon()
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setPen(QColor(80, 80, 80));
    p.setBrush(QColor(235, 235, 235));
    p.drawRect(1, 1, 9, 11);
    p.setBrush(Qt::white);
    p.drawRect(5, 4, 9, 11);
    p.setPen(QColor(30, 90, 170));
    for (int y = 7; y <= 13; y += 2)
        p.drawLine(7, y, 12, y);
    p.fillRect(11, 4, 4, 3, QColor(30, 90, 170));
    return image;
}

// A small sheet with a folded corner and ruled lines, green, unlike the window icon.
QImage nodeIcon()
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    QPainterPath sheet;
    sheet.moveTo(3, 1);
    sheet.lineTo(10, 1);
    sheet.lineTo(13, 4);
    sheet.lineTo(13, 14);
    sheet.lineTo(3, 14);
    sheet.closeSubpath();
    p.setPen(QColor(40, 110, 60));
    p.setBrush(QColor(240, 250, 240));
    p.drawPath(sheet);
    p.drawLine(10, 1, 10, 4);
    p.drawLine(10, 4, 13, 4);
    p.setPen(QColor(60, 150, 80));
    for (int y = 6; y <= 12; y += 2)
        p.drawLine(5, y, 11, y);
    return image;
}

QImage treeBackground()
{
    QImage image(1024, 691, QImage::Format_RGB888);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // The banner across the top, 62 pixels high.
    QLinearGradient banner(0, 0, 1024, 0);
    banner.setColorAt(0.0, QColor(22, 64, 128));
    banner.setColorAt(1.0, QColor(90, 150, 210));
    p.fillRect(0, 0, 1024, 62, banner);
    p.fillRect(0, 60, 1024, 2, QColor(240, 170, 40));
    QFont title(kCjkFamily);
    title.setPixelSize(26);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(24, 0, 700, 60), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("单据模版复制"));
    QFont subtitle(kCjkFamily);
    subtitle.setPixelSize(14);
    p.setFont(subtitle);
    p.setPen(QColor(220, 232, 250));
    p.drawText(QRect(220, 0, 700, 60), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("在账套与年度之间复制显示模版和打印模版"));

    // The tree's heading: a grey band, rows 66 to 89 and columns 3 to 176, reading 我的工作.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRect(QPoint(3, 66), QPoint(176, 89)), QColor(212, 208, 200));
    QFont heading(kCjkFamily);
    heading.setPixelSize(14);
    p.setFont(heading);
    p.setPen(Qt::black);
    p.drawText(QRect(QPoint(10, 66), QPoint(176, 89)), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("我的工作"));

    // The graphic at the lower right: two pages, an arrow from one to the other.
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(150, 180, 215);
    p.setPen(QPen(ink, 3));
    p.setBrush(QColor(236, 243, 251));
    p.drawRoundedRect(QRect(700, 470, 110, 140), 8, 8);
    p.drawRoundedRect(QRect(880, 500, 110, 140), 8, 8);
    p.setPen(QPen(ink, 2));
    for (int y = 500; y <= 580; y += 20) {
        p.drawLine(720, y, 790, y);
        p.drawLine(900, y + 30, 970, y + 30);
    }
    p.setPen(QPen(QColor(240, 170, 40), 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(825, 555, 865, 555);
    QPainterPath head;
    head.moveTo(868, 555);
    head.lineTo(852, 543);
    head.lineTo(852, 567);
    head.closeSubpath();
    p.fillPath(head, QColor(240, 170, 40));
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() != 2) {
        err << "usage: make_artwork FOLDER\n";
        return 2;
    }
    const QDir folder(args.at(1));
    const bool ok = windowIcon().save(folder.filePath(QStringLiteral("windowicon.png")))
        && nodeIcon().save(folder.filePath(QStringLiteral("nodeicon.png")))
        && treeBackground().save(folder.filePath(QStringLiteral("treebackground.png")));
    if (!ok) {
        err << "could not write the artwork into " << folder.absolutePath() << '\n';
        return 1;
    }
    return 0;
}
