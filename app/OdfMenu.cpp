// The ODF entries of the picture's menu on the window's side: "Compute ODF", and the switch
// between the measured figures and the ones recalculated from the ODF.

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QProgressBar>

#include "app/AppState.h"
#include "app/MainWindow.h"
#include "app/OdfAction.h"
#include "odf/OdfFigures.h"

void TForm1::Build_Odf_Menu() {
  OdfWork = new OdfComputation(*this, Progress);
  OdfWork->setParent(this);
  ComputeOdf = PictureMenu->addAction(QStringLiteral("Oblicz ODF"));
  ComputeOdf->setObjectName(QStringLiteral("ComputeOdf"));
  ComputeOdf->setEnabled(false);
  ShowRecalculated = PictureMenu->addAction(QString::fromUtf8("Figury przeliczone z ODF"));
  ShowRecalculated->setObjectName(QStringLiteral("ShowRecalculated"));
  ShowRecalculated->setCheckable(true);
  ShowRecalculated->setEnabled(false);
  connect(ComputeOdf, &QAction::triggered, this,
          [this] { Entry([this] { ComputeOdfClick(ComputeOdf); }); });
  connect(ShowRecalculated, &QAction::triggered, this,
          [this] { Entry([this] { ShowRecalculatedClick(ShowRecalculated); }); });
  connect(OdfWork, &OdfComputation::Changed, this, [this] { Update_Odf_Actions(); });
}

void TForm1::Update_Odf_Actions() {
  ComputeOdf->setEnabled(Process.MeasuredShown == 1 && Any_PF_Loaded(Process.Store) &&
                         !shownFiles_.empty() && !OdfWork->Running());
  const bool odf = OdfWork->Result() != nullptr;
  ShowRecalculated->setEnabled(odf);
  ShowRecalculated->setChecked(odf && measuredStore_.has_value());
}

void TForm1::ComputeOdfClick(QObject* Sender) {
  Update_Odf_Actions();
  if (!ComputeOdf->isEnabled()) return;
  const CellOrientation cell = Action_Cell();
  // A new ODF is shown over the measured figures it comes from.
  if (measuredStore_) {
    Process.Store = std::move(*measuredStore_);
    measuredStore_.reset();
    Show_Store_Anew(Sender);
  }
  const QFileInfo first(QFile::decodeName(QByteArray::fromStdString(shownFiles_.front())));
  OdfWork->Start(shownFiles_, {cell.a, cell.b, cell.c, cell.alpha, cell.beta, cell.gamma},
                 first.dir().filePath(first.completeBaseName() + QStringLiteral("_odf.pdf")),
                 corrections_);
}

void TForm1::ShowRecalculatedClick(QObject* Sender) {
  const std::shared_ptr<const OdfResult> odf = OdfWork->Result();
  const bool recalculated = odf && ShowRecalculated->isChecked();
  if (recalculated == measuredStore_.has_value()) {
    Update_Odf_Actions();
    return;
  }
  if (recalculated) {
    PoleFigureStore shown = Process.Store;
    std::string error;
    if (!Store_Recalculated_Figures(odf->odf, shown, error)) {
      Update_Odf_Actions();
      throw HandlerError{QString::fromStdString(error)};
    }
    measuredStore_ = std::move(Process.Store);
    Process.Store = std::move(shown);
  } else {
    Process.Store = std::move(*measuredStore_);
    measuredStore_.reset();
  }
  Update_Odf_Actions();
  Show_Store_Anew(Sender);
}

void TForm1::Drop_Odf() {
  if (measuredStore_) {
    Process.Store = std::move(*measuredStore_);
    measuredStore_.reset();
  }
  shownFiles_.clear();
  OdfWork->Drop();
}

void TForm1::Show_Store_Anew(QObject* Sender) {
  PanelRed(Sender);  // the figures change under the poles drawn over them
  Process.FrameReady = 0;
  FormPaint(Sender);
  if (Process.RedrawAlways == 1) RedrawClick(Sender);
}
