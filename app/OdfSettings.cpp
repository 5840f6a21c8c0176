// The ODF's settings in the texture menu.

#include "app/OdfSettings.h"

#include <QAction>
#include <QActionGroup>
#include <QLocale>
#include <QMenu>
#include <algorithm>

#include "app/AppState.h"
#include "app/OdfAction.h"
#include "app/Rooms.h"

namespace {

struct SampleChoice {
  SampleSymmetry sample;
  const char *name, *polish, *english;
};
constexpr SampleChoice kSamples[] = {
    {SampleSymmetry::Triclinic, "OdfSampleTriclinic", "trójskośna (brak)", "triclinic (none)"},
    {SampleSymmetry::Monoclinic, "OdfSampleMonoclinic", "jednoskośna (oś 2 wzdłuż ND)",
     "monoclinic (two-fold about ND)"},
    {SampleSymmetry::Orthorhombic, "OdfSampleOrthorhombic", "rombowa (blacha walcowana)",
     "orthorhombic (rolled sheet)"},
};
constexpr double kResolutions[] = {2.5, 5, 7.5, 10};

QActionGroup* Group(QObject* owner) {
  auto* g = new QActionGroup(owner);
  g->setExclusive(true);
  return g;
}

}  // namespace

OdfSettingsMenu::OdfSettingsMenu(OdfComputation& work, CellSource& cells, QMenu* texture,
                                 QAction* before)
    : QObject(texture), work_(work), cells_(cells) {
  SampleMenu = new QMenu(texture);
  SampleMenu->setObjectName(QStringLiteral("OdfSampleMenu"));
  CellsMenu = new QMenu(texture);
  CellsMenu->setObjectName(QStringLiteral("OdfCellsMenu"));
  LaueMenu = new QMenu(texture);
  LaueMenu->setObjectName(QStringLiteral("LaueMenu"));
  for (QMenu* m : {SampleMenu, CellsMenu, LaueMenu}) texture->insertMenu(before, m);
  sample_ = Group(this);
  for (const SampleChoice& s : kSamples) {
    QAction* a = SampleMenu->addAction(QString());
    a->setObjectName(QLatin1String(s.name));
    a->setCheckable(true);
    sample_->addAction(a);
    connect(a, &QAction::triggered, this, [this, s] { work_.Options.sample = s.sample; });
  }
  cells_group_ = Group(this);
  for (double r : kResolutions) {
    QAction* a = CellsMenu->addAction(QString::fromUtf8("%1°").arg(QLocale().toString(r)));
    a->setObjectName(QStringLiteral("OdfCells%1").arg(r * 10));
    a->setCheckable(true);
    cells_group_->addAction(a);
    connect(a, &QAction::triggered, this, [this, r] { work_.Options.resolution = r; });
  }
  laue_ = Group(this);
  connect(texture, &QMenu::aboutToShow, this, [this] { Refresh(); });
  Refresh();
}

void OdfSettingsMenu::Refresh() {
  const bool english = Process.LanguageFlag == 1;
  SampleMenu->setTitle(english ? QStringLiteral("ODF: sample symmetry")
                               : QString::fromUtf8("ODF: symetria próbki"));
  CellsMenu->setTitle(english ? QStringLiteral("ODF: cell size")
                              : QString::fromUtf8("ODF: rozmiar komórek"));
  LaueMenu->setTitle(english ? QStringLiteral("ODF: Laue class")
                             : QString::fromUtf8("ODF: klasa Laue"));
  const QList<QAction*> samples = SampleMenu->actions();
  for (int k = 0; k < samples.size(); ++k) {
    const SampleChoice& s = kSamples[k];
    samples[k]->setText(QString::fromUtf8(english ? s.english : s.polish));
    samples[k]->setChecked(work_.Options.sample == s.sample);
  }
  for (QAction* a : CellsMenu->actions())
    a->setChecked(a->objectName() ==
                  QStringLiteral("OdfCells%1").arg(work_.Options.resolution * 10));

  // The classes of the lattice the cell's edits give, the highest first; the choice stays for as
  // long as the lattice allows it.
  const UnitCell cell = cells_.Window_Cell();
  const std::vector<LaueClass> classes = Laue_Classes_Of(Crystal_System_Of(cell));
  for (QAction* a : laue_->actions()) delete a;
  const std::optional<LaueClass> chosen = Laue_For(cell, work_.Laue);
  for (size_t k = classes.size(); k-- > 0;) {
    const LaueClass c = classes[k];
    QAction* a = LaueMenu->addAction(QString::fromUtf8(Laue_Class_Name(c)));
    a->setObjectName(QStringLiteral("Laue") + QString::fromUtf8(Laue_Class_Name(c)));
    a->setCheckable(true);
    a->setChecked(chosen ? *chosen == c : k + 1 == classes.size());
    laue_->addAction(a);
    connect(a, &QAction::triggered, this, [this, c] { work_.Laue = c; });
  }
  LaueMenu->setEnabled(classes.size() > 1);
}
