// The menu bar and the picture's context menu: the actions of the window, in its language.

#include "app/MenuBar.h"

#include <QAction>
#include <QActionGroup>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <initializer_list>

#include "app/FormControls.h"
#include "app/NativeNames.h"
#include "app/Rooms.h"

namespace {

// Hands back the action it was given, so making, naming and storing it fit one statement. The name
// stays fixed while the caption follows the language, so look actions up by name.
QAction* Named(QAction* a, const char* name) {
  a->setObjectName(QLatin1String(name));
  return a;
}

QMenu* Named(QMenu* m, const char* name) {
  m->setObjectName(QLatin1String(name));
  return m;
}

// A group of checkable actions of which one is checked at a time, the first to start with.
QActionGroup* One_Of(QObject* owner, std::initializer_list<QAction*> actions) {
  // A QActionGroup is exclusive by default: checking one action unchecks the one before. The list
  // must not be empty, as its first entry is checked without a test.
  auto* group = new QActionGroup(owner);
  for (QAction* a : actions) {
    a->setCheckable(true);
    group->addAction(a);
  }
  (*actions.begin())->setChecked(true);
  return group;
}

}  // namespace

// Fills the action and menu pointers of a, so code that uses them has to wait until this has run.
// Most captions are left empty for the language's table. The connections made here hold this
// object, which therefore has to live as long as its menus can be used.
WindowMenus::WindowMenus(PlatformServices& platform, WindowActions& a, QMainWindow* window,
                         FileOpener& files)
    : platform_(platform), a_(a), window_(window), files_(files) {
  // One action wherever it shows: the picture's menu and the menu bar share them.
  a.PictureMenu = Named(new QMenu(window), "PictureMenu");
  // addAction with a text makes the picture's menu the owner of the action. The menu bar adds the
  // same pointer further down and does not own it, so an enabled state or caption set once shows
  // in both places.
  a.SavePicture = Named(a.PictureMenu->addAction(QString()), "SavePicture");
  a.SavePicture->setShortcut(QKeySequence::Save);
  a.CopyPicture = Named(a.PictureMenu->addAction(QString()), "CopyPicture");
  a.CopyPicture->setShortcut(QKeySequence::Copy);
  // From anywhere in the window; an edit with the focus keeps its own Ctrl+C.
  for (QAction* s : {a.SavePicture, a.CopyPicture}) {
    s->setShortcutContext(Qt::WindowShortcut);
    window->addAction(s);
  }
  a.FitOrientation = Named(a.PictureMenu->addAction(QString()), "FitOrientation");
  // Disabled until Update_Fit_Action finds a measured figure to fit.
  a.FitOrientation->setEnabled(false);
  a.DefocusCorrection = Named(a.PictureMenu->addAction(QString()), "DefocusCorrection");
  a.ComputeOdf = Named(a.PictureMenu->addAction(QString()), "ComputeOdf");
  a.ComputeOdf->setEnabled(false);
  a.ShowRecalculated = Named(a.PictureMenu->addAction(QString()), "ShowRecalculated");
  a.ShowRecalculated->setCheckable(true);
  a.ShowRecalculated->setEnabled(false);
  a.FamilyMenu = Named(new QMenu(window), "FamilyMenu");

  // menuBar() creates the bar at the first call and the window owns it.
  QMenuBar* bar = window->menuBar();
  bar->setObjectName(QStringLiteral("MenuBar"));
  a.FileMenu = Named(bar->addMenu(QString()), "FileMenu");
  a.OpenFile = Named(a.FileMenu->addAction(QString()), "OpenFile");
  a.OpenFile->setShortcut(QKeySequence::Open);
  a.RecentMenu = Named(a.FileMenu->addMenu(QString()), "RecentMenu");
  // The list is read again at each opening, so files opened since the last time appear without a
  // notice from the loader.
  QObject::connect(a.RecentMenu, &QMenu::aboutToShow, window, [this] { Fill_Recent(); });
  // Also filled now, so the entry is enabled or greyed correctly before its first opening.
  Fill_Recent();
  a.FileMenu->addSeparator();
  a.FileMenu->addAction(a.SavePicture);
  a.SavePaper = Named(a.FileMenu->addAction(QString()), "SavePaper");
  a.ExportData = Named(a.FileMenu->addAction(QString()), "ExportData");
  a.FileMenu->addSeparator();
  a.Quit = Named(a.FileMenu->addAction(QString()), "Quit");
  a.Quit->setShortcut(QKeySequence::Quit);

  a.EditMenu = Named(bar->addMenu(QString()), "EditMenu");
  a.EditMenu->addAction(a.CopyPicture);

  a.TextureMenu = Named(bar->addMenu(QString()), "TextureMenu");
  a.TextureMenu->addAction(a.FitOrientation);
  a.TextureMenu->addAction(a.DefocusCorrection);
  a.TextureMenu->addSeparator();
  a.TextureMenu->addAction(a.ComputeOdf);
  a.TextureMenu->addAction(a.ShowRecalculated);
  a.NormaliseMenu = Named(a.TextureMenu->addMenu(QString()), "NormaliseMenu");
  a.NormaliseRange = Named(a.NormaliseMenu->addAction(QString()), "NormaliseRange");
  a.NormaliseFile = Named(a.NormaliseMenu->addAction(QString()), "NormaliseFile");
  a.NormaliseOdf = Named(a.NormaliseMenu->addAction(QString()), "NormaliseOdf");
  a.NormaliseGroup = One_Of(window, {a.NormaliseRange, a.NormaliseFile, a.NormaliseOdf});

  a.ViewMenu = Named(bar->addMenu(QString()), "ViewMenu");
  a.ModeMenu = Named(a.ViewMenu->addMenu(QString()), "ModeMenu");
  a.ShowCells = Named(a.ModeMenu->addAction(QString()), "ShowCells");
  a.ShowShading = Named(a.ModeMenu->addAction(QString()), "ShowShading");
  a.ShowContours = Named(a.ModeMenu->addAction(QString()), "ShowContours");
  a.ModeGroup = One_Of(window, {a.ShowCells, a.ShowShading, a.ShowContours});
  a.ZoomMenu = Named(a.ViewMenu->addMenu(QString()), "ZoomMenu");
  a.Zoom100 = Named(a.ZoomMenu->addAction(QStringLiteral("100 %")), "Zoom100");
  a.Zoom150 = Named(a.ZoomMenu->addAction(QStringLiteral("150 %")), "Zoom150");
  a.Zoom200 = Named(a.ZoomMenu->addAction(QStringLiteral("200 %")), "Zoom200");
  a.ZoomFit = Named(a.ZoomMenu->addAction(QString()), "ZoomFit");
  // One_Of checks Zoom100 as the first of the list; checking ZoomFit on the next line unchecks it
  // through the group. The choice has to agree with the window's start value zoom_ = 0, which
  // means fit.
  a.ZoomGroup = One_Of(window, {a.Zoom100, a.Zoom150, a.Zoom200, a.ZoomFit});
  a.ZoomFit->setChecked(true);  // fit to the window to start with
  a.ProjectionMenu = Named(a.ViewMenu->addMenu(QString()), "ProjectionMenu");
  a.Stereographic = Named(a.ProjectionMenu->addAction(QString()), "Stereographic");
  a.Stereographic->setCheckable(true);
  a.Stereographic->setChecked(true);
  // The figures are drawn in the stereographic projection; the core draws no other yet, so the
  // equal-area entry waits for it.
  a.EqualArea = Named(a.ProjectionMenu->addAction(QString()), "EqualArea");
  a.EqualArea->setEnabled(false);
  a.ViewMenu->addSeparator();
  a.SwitchLanguage = Named(a.ViewMenu->addAction(QString()), "SwitchLanguage");

  a.HelpMenu = Named(bar->addMenu(QString()), "HelpMenu");
  a.Manual = Named(a.HelpMenu->addAction(QString()), "Manual");
  a.Manual->setShortcut(QKeySequence::HelpContents);
  a.About = Named(a.HelpMenu->addAction(QString()), "About");
}

void WindowMenus::Fill_Recent() {
  // clear() deletes the actions the menu owns, and with them their connections, so refilling
  // leaves no old entries behind.
  a_.RecentMenu->clear();
  const QList<QList<QByteArray>> recent = platform_.Recent_Files();
  // One entry stands for one opening, which may have had several files: /x/a.txt and /y/b.txt show
  // as "a.txt, b.txt". Each list needs at least one path, because the tooltip takes the first.
  for (const QList<QByteArray>& paths : recent) {
    QStringList names;
    for (const QByteArray& p : paths) names << QFileInfo(Shown_Path(p)).fileName();
    QAction* open = a_.RecentMenu->addAction(names.join(QStringLiteral(", ")));
    open->setToolTip(Shown_Path(paths.first()));
    // paths is captured by value: the loop's list is gone by the time of the click. The raw bytes
    // are kept for opening and the decoded names serve for display only.
    QObject::connect(open, &QAction::triggered, window_, [this, paths] {
      Entry(platform_, window_, [&] { files_.Open_PF_Files(a_.RecentMenu, paths); });
    });
  }
  // With nothing to offer, the submenu is greyed instead of opening empty.
  a_.RecentMenu->setEnabled(!recent.isEmpty());
}
