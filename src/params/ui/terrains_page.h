#pragma once
// The "Terrains" page of the parameters editor: the colours of the 8 standard and 16 user
// terrains, the user terrains' names, red, green and blue sliders for the swatch being edited,
// and the colour file's "Load", "Save" and "Defaults".

#include <array>
#include <functional>

#include "params/parameters_model.h"
#include "params/ui/swatch.h"
#include "platform/dialogs.h"
#include "platform/file_output.h"

#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QWidget>

namespace moravane {

class TTerrainsPage : public QWidget {
  Q_OBJECT

 public:
  // saveOptions: what a saved colour file must not replace (the map).
  TTerrainsPage(TParametersModel& model, TDialogs& dialogs, TOutputOptions saveOptions, QWidget* parent = nullptr);

  void Refresh();

 private:
  QSlider* AddColourSlider(const QString& objectName, std::function<void(int)> set);

  TParametersModel& Model_;
  TDialogs& Dialogs_;
  TOutputOptions SaveOptions_;
  std::array<TSwatch*, kTerrainCount> Swatches_{};
  std::array<QLineEdit*, kUserTerrainCount> Names_{};
  QSlider* Red_;
  QSlider* Green_;
  QSlider* Blue_;
  std::array<QLabel*, 3> Values_{};  // the sliders' values
};

}  // namespace moravane
