// The families of the three circles: the menu of a circle's panel, the defaults a hexagonal
// cell brings, and what follows a choice (captions, poles, measured figures placed anew).

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>

#include "app/AppState.h"
#include "app/MainWindow.h"
#include "app/WindowShared.h"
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

UnitCell TForm1::Window_Cell() const {
  double edge[3] = {1, 1, 1};
  const QLineEdit* edits[3] = {Ea, Eb, Ec};
  for (int i = 0; i < 3; ++i) {
    double v = 0;
    if (TextToFloat(edits[i]->text(), v) && v > 0) edge[i] = v;
  }
  return {edge[0],
          edge[1],
          edge[2],
          static_cast<double>(SBalfa->value()),
          static_cast<double>(SBbeta->value()),
          static_cast<double>(SBgamma->value())};
}

void TForm1::Update_Panel_Captions() {
  const UnitCell cell = Window_Cell();
  TPanel* panels[3] = {Panel1, Panel2, Panel3};
  for (int k = 0; k < 3; ++k) {
    panels[k]->setText(Text(Family_Text(Process.Store.SlotFamily[k], cell, false)));
    FitCaption(panels[k]);
  }
}

void TForm1::Update_Miller_Captions() {
  const bool english = Process.LanguageFlag == 1;
  const bool hexagonal = Uses_Four_Indices(Window_Cell());
  Label18->setText(hexagonal ? (english ? QString::fromUtf8("Indices (x ∥ a1, z ∥ c):")
                                        : QString::fromUtf8("Wskaźniki (x ∥ a1, z ∥ c):"))
                             : (english ? QStringLiteral("Miller indices:")
                                        : QString::fromUtf8("Wskaźniki Millera:")));
  FitCaption(Label18);
  const QString tip =
      hexagonal
          ? (english ? QString::fromUtf8("Miller-Bravais indices (hkil)[uvtw], i = -(h + k), "
                                         "t = -(u + v); crystal axes x ∥ a1, z ∥ c")
                     : QString::fromUtf8("Wskaźniki Millera-Bravais (hkil)[uvtw], i = -(h + k), "
                                         "t = -(u + v); osie kryształu x ∥ a1, z ∥ c"))
          : QString();
  for (QWidget* w : std::initializer_list<QWidget*>{Label18, EH, EK, EL, EU, EV, EW, Ei, Et})
    w->setToolTip(tip);
  Ei->setVisible(hexagonal);
  Et->setVisible(hexagonal);
}

bool TForm1::Cell_Changed(QObject* Sender) {
  const bool hexagonal = Uses_Four_Indices(Window_Cell());
  CircleFamilies& families = Process.Store.SlotFamily;
  bool switched = false;
  if (hexagonal && families == kDefaultCircleFamilies) {
    families = kHexagonalCircleFamilies;
    switched = true;
  } else if (!hexagonal && families == kHexagonalCircleFamilies) {
    families = kDefaultCircleFamilies;
    switched = true;
  }
  Update_Panel_Captions();
  if (hexagonal == Ei->isHidden()) {
    Update_Miller_Captions();
    // The indices of the orientation shown, now in the cell's own notation.
    Process.MillerFromEuler = 1;
    Update_HLKUVW();
    Process.MillerFromEuler = 0;
  }
  if (!switched) return false;
  Reload_Shown(Sender);
  return true;
}

void TForm1::Reload_Shown(QObject* Sender) {
  if (loaded_.isEmpty()) {
    Show_Store_Anew(Sender);
    return;
  }
  // As placed last (the family the user gave a figure included), under the circles and the cell
  // the window shows now, without asking again.
  PFPlacing placing = loadedPlacing_;
  placing.families = Process.Store.SlotFamily;
  placing.cell = Window_Cell();
  placingHint_ = placing;
  quietReload_ = true;
  const QList<QByteArray> again = loaded_;
  try {
    Open_PF_Files(Sender, again);
  } catch (...) {
    placingHint_.reset();
    quietReload_ = false;
    throw;
  }
  placingHint_.reset();
  quietReload_ = false;
}

void TForm1::Set_Circle_Family(QObject* Sender, int circle, PlaneHkl family) {
  if (circle < 0 || circle > 2) return;
  Process.Store.SlotFamily[circle] = family;
  if (measuredStore_) measuredStore_->SlotFamily[circle] = family;
  Update_Panel_Captions();
  Reload_Shown(Sender);
  // The poles of the new family, at once: the panel the user clicked turns green. Not while
  // typed Miller indices wait for "<-- Euler": the poles would not be those of the edits.
  if (Process.RedrawAlways == 0 && BToEuler->isHidden()) RedrawClick(Sender);
}

void TForm1::Type_Circle_Family(QObject* Sender, int circle) {
  const bool english = Process.LanguageFlag == 1;
  const UnitCell cell = Window_Cell();
  const QString question =
      (english ? QStringLiteral("Family of the planes of circle %1 (such as 112, 311 or 10-11):")
               : QString::fromUtf8("Rodzina płaszczyzn koła %1 (np. 112, 311 lub 10-11):"))
          .arg(circle + 1);
  const QString answer = platform_.AskText(
      this, question, Text(Family_Text(Process.Store.SlotFamily[circle], cell, false)));
  if (answer.isNull()) return;  // cancelled
  const std::string label = answer.trimmed().toStdString();
  const std::optional<PlaneHkl> plane = Read_Plane_Label(label);
  if (!plane) {
    platform_.MessageBox(
        this, MsgIcon::Warning,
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
        this, MsgIcon::Warning,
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

void TForm1::PanelClick(int circle) {
  const bool english = Process.LanguageFlag == 1;
  const UnitCell cell = Window_Cell();
  const CrystalSystem system = Crystal_System_Of(cell);
  const PlaneHkl current = Process.Store.SlotFamily[circle];
  for (QMenu* sub : FamilyMenu->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) delete sub;
  FamilyMenu->clear();
  auto add = [&](QMenu* menu, PlaneHkl f) {
    QAction* a = menu->addAction(Text(Family_Text(f, cell)));
    a->setCheckable(true);
    a->setChecked(Same_Family(f, current, system));
    connect(a, &QAction::triggered, this,
            [this, circle, f] { Entry([&] { Set_Circle_Family(this, circle, f); }); });
  };
  for (const PlaneHkl& f : Usual_Families(cell)) add(FamilyMenu, f);
  FamilyMenu->addSeparator();
  // The families of the files shown that no circle shows.
  QMenu* fromFile =
      FamilyMenu->addMenu(english ? QStringLiteral("From the file") : QString::fromUtf8("Z pliku"));
  fromFile->setObjectName(QStringLiteral("FamiliesFromFile"));
  std::vector<PlaneHkl> offered;
  for (const PlaneHkl& f : familiesHeld_) {
    const auto same = [&](const PlaneHkl& g) { return Same_Family(f, g, system); };
    if (std::any_of(Process.Store.SlotFamily.begin(), Process.Store.SlotFamily.end(), same) ||
        std::any_of(offered.begin(), offered.end(), same))
      continue;
    offered.push_back(f);
    add(fromFile, f);
  }
  fromFile->setEnabled(!offered.empty());
  QAction* typed = FamilyMenu->addAction(english ? QStringLiteral("Other family...")
                                                 : QString::fromUtf8("Inna rodzina..."));
  typed->setObjectName(QStringLiteral("TypeFamily"));
  connect(typed, &QAction::triggered, this,
          [this, circle] { Entry([&] { Type_Circle_Family(this, circle); }); });
  TPanel* panels[3] = {Panel1, Panel2, Panel3};
  FamilyMenu->popup(panels[circle]->mapToGlobal(QPoint(0, panels[circle]->height())));
}
