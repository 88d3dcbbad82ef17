#include "frmabout.h"

#include "aboutversion.h"
#include "sysinfolauncher.h"
#include "twips.h"
#include "usagenotes.h"
#include "userinterface.h"

#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPalette>
#include <QPushButton>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

constexpr int kDesignWidthTwips = 11640;
constexpr int kHeightTwips = 7185;
constexpr int kIconPixels = 16;

QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width),
                 twipsToPixels(height));
}

// The window wears the colour of title-bar text: white in the standard scheme.
QColor backgroundColour()
{
#ifdef _WIN32
    const COLORREF colour = GetSysColor(COLOR_CAPTIONTEXT);
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
#else
    return QColor(255, 255, 255);
#endif
}

// The tool's own icon, the one its other windows carry: the application's window icon, else
// the artwork compiled into the tool (absent where no artwork is linked, as in tests).
QIcon toolIcon()
{
    const QIcon applicationIcon = QGuiApplication::windowIcon();
    if (!applicationIcon.isNull())
        return applicationIcon;
    return QIcon(QStringLiteral(":/artwork/windowicon.png"));
}

void setTextColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

// One line of the etched separator: a strip of one colour, widthPixels high.
QWidget* makeLine(QWidget* parent, int index, int fromTwips, int toTwips, int rowTwips,
                  int widthPixels, const QColor& colour)
{
    auto* line = new QWidget(parent);
    // The two lines form one control array: one name, told apart by their index.
    line->setObjectName(QStringLiteral("Line1"));
    line->setProperty("index", index);
    line->setGeometry(twipsToPixels(fromTwips), twipsToPixels(rowTwips),
                      twipsToPixels(toTwips) - twipsToPixels(fromTwips) + 1, widthPixels);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, colour);
    line->setPalette(palette);
    line->setAutoFillBackground(true);
    return line;
}

} // namespace

frmAbout::frmAbout(const TreeGeometry& tree, MessageBoxInterface& messages, QWidget* parent)
    : QDialog(parent), messages_(messages)
{
    createControls();
    Load(tree);
}

frmAbout::frmAbout(const TreeGeometry& tree, MessageBoxInterface& messages,
                   SysInfoEnvironment& environment, QWidget* parent)
    : QDialog(parent), messages_(messages), environment_(&environment)
{
    createControls();
    Load(tree);
}

void frmAbout::createControls()
{
    setObjectName(QStringLiteral("frmAbout"));
    // No title bar and no frame, so it can be neither moved nor sized; a tool window stays
    // out of the taskbar.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("关于我的应用程序"));
    widthTwips_ = kDesignWidthTwips;
    heightTwips_ = kHeightTwips;
    placeInPixels();

    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, backgroundColour());
    setPalette(palette);
    setAutoFillBackground(true);

    const QColor black(0, 0, 0);

    picIcon = new QLabel(this);
    picIcon->setObjectName(QStringLiteral("picIcon"));
    picIcon->setPixmap(toolIcon().pixmap(kIconPixels, kIconPixels));
    picIcon->setGeometry(twipsToPixels(480), twipsToPixels(240), kIconPixels, kIconPixels);
    picIcon->setFocusPolicy(Qt::StrongFocus);

    lblTitle = new QLabel(QStringLiteral("应用程序标题"), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setGeometry(twipsRect(840, 360, 1080, 180));
    setTextColour(lblTitle, black);

    lblVersion = new QLabel(QStringLiteral("版本"), this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblVersion->setGeometry(twipsRect(1050, 780, 3885, 225));

    lblDescription = new QLabel(QStringLiteral("应用程序描述"), this);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    lblDescription->setGeometry(twipsRect(1050, 1125, 10365, 4650));
    lblDescription->setWordWrap(true);
    lblDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblDescription->setTextFormat(Qt::PlainText);
    setTextColour(lblDescription, black);

    // The etched separator above the buttons: a grey hairline under a white one.
    makeLine(this, 1, 960, 11520, 5880, 1, QColor(128, 128, 128));
    makeLine(this, 0, 1320, 6869, 5880, 2, QColor(255, 255, 255));

    lblDisclaimer = new QLabel(QStringLiteral("警告: ..."), this);
    lblDisclaimer->setObjectName(QStringLiteral("lblDisclaimer"));
    lblDisclaimer->setGeometry(twipsRect(5295, 6105, 4110, 825));
    lblDisclaimer->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextColour(lblDisclaimer, black);

    cmdOK = new QPushButton(QStringLiteral("确定"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(twipsRect(9765, 6105, 1500, 345));
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    cmdSysInfo = new QPushButton(QStringLiteral("系统信息(&S)..."), this);
    cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    cmdSysInfo->setGeometry(twipsRect(9780, 6555, 1485, 345));
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::StartSysInfo);

    // Esc closes the box as OK does: QDialog rejects on Esc. Enter presses the default button,
    // or the button that has the focus.
    setTabOrder(cmdOK, picIcon);
    setTabOrder(picIcon, cmdSysInfo);
}

void frmAbout::Load(const TreeGeometry& tree)
{
    // Single-precision twips, in this order: the Width takes the Left read back from the box.
    // The tree's Width and Top are measured inside the tree window and serve unchanged as
    // screen coordinates.
    leftTwips_ = static_cast<float>(tree.treeWidthTwips);
    topTwips_ = static_cast<float>(tree.treeTopTwips) + 230.0f;
    widthTwips_ = static_cast<float>(tree.windowWidthTwips) - leftTwips();
    placeInPixels();

    setWindowTitle(QStringLiteral("关于 ") + applicationTitle());
    lblVersion->setText(QStringLiteral("版本 %1.%2.%3")
                            .arg(kProgramMajorVersion)
                            .arg(kProgramMinorVersion)
                            .arg(kProgramRevision));
    lblTitle->setText(QStringLiteral("Tessovar"));
    lblTitle->adjustSize();
    lblDescription->setText(usageNotes());

    cmdOK->setFocus();
}

void frmAbout::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    cmdOK->setFocus();
}

void frmAbout::placeInPixels()
{
    // A fixed size: the user can neither move nor size the box.
    setFixedSize(twipsToPixels(widthTwips_), twipsToPixels(heightTwips_));
    move(twipsToPixels(leftTwips_), twipsToPixels(topTwips_));
}

void frmAbout::StartSysInfo()
{
    if (environment_)
        startSystemInformation(*environment_, messages_);
    else
        startSystemInformation(messages_);
}
