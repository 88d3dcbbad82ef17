#pragma once

#include "treegeometry.h"

#include <QDialog>

class MessageBoxInterface;
class QLabel;
class QPushButton;
struct SysInfoEnvironment;

// The About box: the tool's title, version and usage notes, placed beside the template tree,
// with a button that starts the system-information program. Shown modally (exec()); each
// opening is a new box, which lays itself out afresh.
class frmAbout : public QDialog {
    Q_OBJECT

public:
    // The box uses this platform's registry, file test and program start.
    frmAbout(const TreeGeometry& tree, MessageBoxInterface& messages, QWidget* parent = nullptr);
    // The box uses the given ones (tests).
    frmAbout(const TreeGeometry& tree, MessageBoxInterface& messages,
             SysInfoEnvironment& environment, QWidget* parent = nullptr);

    // The box's place and size in twips, as Load set them; the window shows them in pixels.
    float leftTwips() const { return leftTwips_; }
    float topTwips() const { return topTwips_; }
    float widthTwips() const { return widthTwips_; }
    float heightTwips() const { return heightTwips_; }

    // Starts the system-information program, or says it is unavailable; the box stays open.
    void StartSysInfo();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void createControls();
    void Load(const TreeGeometry& tree);
    void placeInPixels();

    MessageBoxInterface& messages_;
    SysInfoEnvironment* environment_ = nullptr;

    float leftTwips_ = 0.0f;
    float topTwips_ = 0.0f;
    float widthTwips_ = 0.0f;
    float heightTwips_ = 0.0f;

    QLabel* picIcon = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblDescription = nullptr;
    QLabel* lblDisclaimer = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdSysInfo = nullptr;
};
