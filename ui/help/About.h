#pragma once

#include <QDialog>
#include <QPointer>

class QFrame;
class QLabel;
class QPushButton;
class QTimer;

namespace corvane::ui {

class BevelPanel;

// The About box: names the program, shows its version and a short note, and alternates on a
// timer between a badge and the maker's name and addresses. Made afresh for each showing.
class TfrmAbout : public QDialog
{
    Q_OBJECT

public:
    // `version` is the main window's version text.
    explicit TfrmAbout(const QString& version, QWidget* parent = nullptr);

    // Opens centred on `owner`'s window, frames included.
    void centreOn(QWidget* owner);

protected:
    void changeEvent(QEvent* event) override;

private:
    void FormActivate();
    void FormDeactivate();
    void btnOKClick();
    void tmrFlashTimer();
    void CentreOnOwner();

    QFrame* bvlBottom;
    QLabel* lblCopyright;
    QLabel* lblCompany;
    QLabel* lblEMail;
    QLabel* lblWebAddress;
    QLabel* imgPoweredBy;
    BevelPanel* pnlBottom;
    QPushButton* btnOK;
    BevelPanel* pnlImage;
    QLabel* imgAuction;
    QLabel* lblCorvane;
    QLabel* lblCalculator;
    BevelPanel* pnlVersion;
    QLabel* lblVersion;
    BevelPanel* pnlNotes;
    QLabel* lblNote1;
    QLabel* lblNote2;
    QLabel* lblNote3;
    QLabel* lblNote4;
    QTimer* tmrFlash;

    QPointer<QWidget> FOwner; // the window to centre on, until the box's frame is known
};

// Shows a new About box modally and frees it when it closes, whichever way it is closed.
void showAboutBox(const QString& version, QWidget* parent);

} // namespace corvane::ui
