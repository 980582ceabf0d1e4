// The setup dialog as a GTK 3 window: a small tool window of 300 x 119 client pixels with
// a "Setup" frame, the resolution list, "Windowed", "Low Quality", "Cancel" and "Start".
#pragma once

#include <deque>

#include <gtk/gtk.h>

#include "platform/platform.h"

namespace brontavel {

class GtkSetupDialog : public SetupDialogFrontEnd {
 public:
  GtkSetupDialog() = default;
  ~GtkSetupDialog() override;
  GtkSetupDialog(const GtkSetupDialog&) = delete;
  GtkSetupDialog& operator=(const GtkSetupDialog&) = delete;

  // False when GTK finds no display.
  bool open(const std::string& title, const std::vector<std::string>& resolutions) override;
  void selectResolution(int index) override;
  int selectedResolution() override;
  void setWindowed(int state) override;
  int windowed() override;
  void setLowQualityEnabled(bool enabled) override;
  bool lowQualityTicked() override;
  SetupDialogEvent waitEvent() override;
  void close() override;

  GtkWidget* window() const { return window_; }

 private:
  static gboolean onDelete(GtkWidget*, GdkEvent*, gpointer self);
  static void onWindowedToggled(GtkToggleButton*, gpointer self);
  static void onCancel(GtkButton*, gpointer self);
  static void onStart(GtkButton*, gpointer self);

  GtkWidget* window_ = nullptr;
  GtkWidget* resolutions_ = nullptr;
  GtkWidget* windowed_ = nullptr;
  GtkWidget* lowQuality_ = nullptr;
  guint wakeUp_ = 0;
  bool settingWindowed_ = false;  // our own changes to the box are not the user's
  std::deque<SetupDialogEvent> events_;
};

}  // namespace brontavel
