// The setup dialog as a GTK 3 window: a small tool window of 300 x 119 client pixels with
// a "Setup" frame, the resolution list, "Windowed", "Low Quality", "Cancel" and "Start".
// GTK is opened when the dialog opens, not linked: a machine without it still plays the demo.
#pragma once

#include <deque>
#include <string>

#include "platform/platform.h"

struct _GtkWidget;  // GTK's own widget type, known here by name only

namespace brontavel {

inline constexpr char kGtkLibrary[] = "libgtk-3.so.0";

struct GtkFunctions;

class GtkSetupDialog : public SetupDialogFrontEnd {
 public:
  explicit GtkSetupDialog(std::string library = kGtkLibrary) : library_(std::move(library)) {}
  ~GtkSetupDialog() override;
  GtkSetupDialog(const GtkSetupDialog&) = delete;
  GtkSetupDialog& operator=(const GtkSetupDialog&) = delete;

  // False when the library cannot be opened or GTK finds no display.
  bool open(const std::string& title, const std::vector<std::string>& resolutions) override;
  void selectResolution(int index) override;
  int selectedResolution() override;
  void setWindowed(int state) override;
  int windowed() override;
  void setLowQualityEnabled(bool enabled) override;
  bool lowQualityTicked() override;
  SetupDialogEvent waitEvent() override;
  void close() override;

 private:
  friend struct GtkSignals;  // the signal handlers

  std::string library_;
  const GtkFunctions* gtk_ = nullptr;
  _GtkWidget* window_ = nullptr;
  _GtkWidget* resolutions_ = nullptr;
  _GtkWidget* windowed_ = nullptr;
  _GtkWidget* lowQuality_ = nullptr;
  unsigned wakeUp_ = 0;
  bool settingWindowed_ = false;  // our own changes to the box are not the user's
  std::deque<SetupDialogEvent> events_;
};

}  // namespace brontavel
