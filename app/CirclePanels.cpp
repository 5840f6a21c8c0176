// The families of the three circles: the menu of a circle's panel, the defaults a hexagonal
// cell brings, and what follows a choice (captions, poles, measured figures placed anew).

#include "app/CirclePanels.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>

#include "app/AppState.h"
#include "app/Document.h"
#include "app/FormControls.h"
#include "app/FormView.h"
#include "app/Widgets.h"
#include "geometry/PlaneFamily.h"

namespace {

// The families a texture scientist looks at first, lowest indices first: fcc and bcc metals'
// strong reflections for a cubic cell; basal, prism and pyramidal planes for a hexagonal one.
constexpr PlaneHkl kCubicChoices[] = {{1, 1, 1}, {1, 1, 0}, {1, 0, 0}, {1, 1, 2},
                                      {3, 1, 1}, {2, 1, 0}, {2, 2, 1}};
constexpr PlaneHkl kHexagonalChoices[] = {{0, 0, 2}, {1, 0, 0}, {1, 0, 1}, {1, 0, 2},
                                          {1, 1, 0}, {1, 0, 3}, {1, 1, 2}};
// For the lower systems: the axial planes and their first diagonals, each family once.
constexpr PlaneHkl kOtherChoices[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, 0, 1},
                                      {0, 1, 1}, {1, 1, 1}, {1, 1, 2}, {2, 1, 1}, {1, 2, 1}};

std::vector<PlaneHkl> Usual_Families(const UnitCell& cell) {
  const CrystalSystem system = Crystal_System_Of(cell);
  std::vector<PlaneHkl> out;
  if (Uses_Four_Indices(cell)) {
    out.assign(std::begin(kHexagonalChoices), std::end(kHexagonalChoices));
  } else if (system == CrystalSystem::Cubic) {
    out.assign(std::begin(kCubicChoices), std::end(kCubicChoices));
  } else {
    for (const PlaneHkl& f : kOtherChoices)
      if (std::none_of(out.begin(), out.end(),
                       [&](const PlaneHkl& g) { return Same_Family(f, g, system); }))
        out.push_back(f);
  }
  return out;
}

QString Text(const std::string& s) {
  return QString::fromStdString(s);
}

}  // namespace

CirclePanels::CirclePanels(PlatformServices& platform, FormControls& fc, QMenu* familyMenu,
                           WindowDocument& doc, CellSource& cells, FileOpener& files,
                           PictureCycle& cycle, QWidget* owner)
    : platform_(platform),
      fc_(fc),
      familyMenu_(familyMenu),
      doc_(doc),
      cells_(cells),
      files_(files),
      cycle_(cycle),
      owner_(owner) {}

void CirclePanels::Update_Panel_Captions() {
  const UnitCell cell = cells_.Window_Cell();
  TPanel* panels[3] = {fc_.Panel1, fc_.Panel2, fc_.Panel3};
  for (int k = 0; k < 3; ++k) {
    panels[k]->setText(Text(Family_Text(doc_.Store().SlotFamily[k], cell, false)));
    FormView::FitCaption(panels[k]);
  }
}

bool CirclePanels::Cell_Changed(QObject* Sender) {
  const UnitCell cell = cells_.Window_Cell();
  const CrystalSystem system = Crystal_System_Of(cell);
  const bool hexagonal = Uses_Four_Indices(cell);
  const bool placeAnew = system != system_;
  if (placeAnew) {
    // A family chosen under one crystal system names other planes, or several families, under
    // another: the circles take the new system's own, and the figures go where its
    // equivalence puts them.
    system_ = system;
    const CircleFamilies& defaults = hexagonal ? kHexagonalCircleFamilies : kDefaultCircleFamilies;
    for (int k = 0; k < 3; ++k) doc_.Set_Circle_Family(k, defaults[k]);
  }
  Update_Panel_Captions();
  if (hexagonal == fc_.Ei->isHidden()) {
    // The indices of the orientation shown, now in the cell's own notation.
    cells_.Set_Language(Process.LanguageFlag == 1);
    cells_.Rewrite_Indices();
  }
  doc_.Touch();  // the cell shown changed
  if (!placeAnew || !doc_.Any_Files()) return false;
  files_.Reload_Shown(Sender);
  return true;
}

void CirclePanels::Set_Circle_Family(QObject* Sender, int circle, PlaneHkl family) {
  if (circle < 0 || circle > 2) return;
  doc_.Set_Circle_Family(circle, family);
  Update_Panel_Captions();
  files_.Reload_Shown(Sender);
  // The poles of the new family, at once: the panel the user clicked turns green. Not while
  // typed Miller indices wait for "<-- Euler": the poles would not be those of the edits.
  if (Process.RedrawAlways == 0 && !cells_.Miller_Editing()) cycle_.RedrawClick(Sender);
}

void CirclePanels::Type_Circle_Family(QObject* Sender, int circle) {
  const bool english = Process.LanguageFlag == 1;
  const UnitCell cell = cells_.Window_Cell();
  const QString question =
      (english ? QStringLiteral("Family of the planes of circle %1 (such as 112, 311 or 10-11):")
               : QString::fromUtf8("Rodzina płaszczyzn koła %1 (np. 112, 311 lub 10-11):"))
          .arg(circle + 1);
  const QString answer = platform_.AskText(
      owner_, question, Text(Family_Text(doc_.Store().SlotFamily[circle], cell, false)));
  if (answer.isNull()) return;  // cancelled
  const std::string label = answer.trimmed().toStdString();
  const std::optional<PlaneHkl> plane = Read_Plane_Label(label);
  if (!plane) {
    platform_.MessageBox(
        owner_, MsgIcon::Warning,
        (english ? QStringLiteral("\"%1\" names no family of planes (write it as 112, (1 1 2), "
                                  "{311} or 10-11).")
                 : QString::fromUtf8("\"%1\" nie jest rodziną płaszczyzn (należy pisać np. 112, "
                                     "(1 1 2), {311} lub 10-11)."))
            .arg(answer.trimmed()),
        MsgButton::Ok);
    return;
  }
  if (Four_Index_Label(label) && !Uses_Four_Indices(cell)) {
    // (h k i l) names a plane of hexagonal axes; read by its first three indices in another cell
    // it would be some other plane.
    platform_.MessageBox(
        owner_, MsgIcon::Warning,
        (english ? QStringLiteral("\"%1\" has four indices, of hexagonal axes, and the cell is "
                                  "not hexagonal (a = b, γ = 120°).")
                 : QString::fromUtf8("\"%1\" ma cztery wskaźniki osi heksagonalnych, a komórka "
                                     "nie jest heksagonalna (a = b, γ = 120°)."))
            .arg(answer.trimmed()),
        MsgButton::Ok);
    return;
  }
  Set_Circle_Family(Sender, circle, *plane);
}

void CirclePanels::PanelClick(int circle) {
  const bool english = Process.LanguageFlag == 1;
  const UnitCell cell = cells_.Window_Cell();
  const CrystalSystem system = Crystal_System_Of(cell);
  const PlaneHkl current = doc_.Store().SlotFamily[circle];
  for (QMenu* sub : familyMenu_->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) delete sub;
  familyMenu_->clear();
  auto add = [&](QMenu* menu, PlaneHkl f) {
    QAction* a = menu->addAction(Text(Family_Text(f, cell)));
    a->setCheckable(true);
    a->setChecked(Same_Family(f, current, system));
    QObject::connect(a, &QAction::triggered, familyMenu_, [this, circle, f] {
      Entry(platform_, owner_, [&] { Set_Circle_Family(familyMenu_, circle, f); });
    });
  };
  for (const PlaneHkl& f : Usual_Families(cell)) add(familyMenu_, f);
  familyMenu_->addSeparator();
  // The families of the files shown that no circle shows.
  QMenu* fromFile = familyMenu_->addMenu(english ? QStringLiteral("From the file")
                                                 : QString::fromUtf8("Z pliku"));
  fromFile->setObjectName(QStringLiteral("FamiliesFromFile"));
  std::vector<PlaneHkl> offered;
  for (const PlaneHkl& f : doc_.Shown().familiesHeld) {
    const auto same = [&](const PlaneHkl& g) { return Same_Family(f, g, system); };
    if (std::any_of(doc_.Store().SlotFamily.begin(), doc_.Store().SlotFamily.end(), same) ||
        std::any_of(offered.begin(), offered.end(), same))
      continue;
    offered.push_back(f);
    add(fromFile, f);
  }
  fromFile->setEnabled(!offered.empty());
  QAction* typed = familyMenu_->addAction(english ? QStringLiteral("Other family...")
                                                  : QString::fromUtf8("Inna rodzina..."));
  typed->setObjectName(QStringLiteral("TypeFamily"));
  QObject::connect(typed, &QAction::triggered, familyMenu_, [this, circle] {
    Entry(platform_, owner_, [&] { Type_Circle_Family(familyMenu_, circle); });
  });
  TPanel* panels[3] = {fc_.Panel1, fc_.Panel2, fc_.Panel3};
  familyMenu_->popup(panels[circle]->mapToGlobal(QPoint(0, panels[circle]->height())));
}
