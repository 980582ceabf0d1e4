/*
 * Builds a small GTK window of controls placed by pixel and turns its signals into a queue of
 * events for a caller that polls. open creates the widgets, connects the handlers and starts a
 * timer; the handlers do no more than append to events_, and waitEvent takes one entry per call,
 * running the GTK loop when the queue is empty. window_ doubles as the open flag: it and the
 * control pointers are null before open and after close, and the accessors then do nothing or
 * answer with a default.
 */
#include "platform/sdl/gtk_setup_dialog.h"

#include "platform/signals.h"

namespace brontavel {
namespace {

constexpr int kClientWidth = 300;
constexpr int kClientHeight = 119;
// This bounds how long waitEvent blocks when the user does nothing, so an end request is noticed
// after about a tenth of a second.
constexpr guint kSignalCheckMs = 100;

// The controls are laid out in pixels, so they get a font and padding that fit them.
constexpr char kCompactStyle[] =
    "* { font-size: 10px; }"
    "button { padding: 0 4px; min-height: 0; }"
    "combobox button { padding: 0 4px; min-height: 0; }"
    "checkbutton { padding: 0; min-height: 0; }";

void place(GtkWidget* fixed, GtkWidget* control, int x, int y, int width, int height) {
  // A width or height of -1 leaves that side at the control's natural size.
  gtk_widget_set_size_request(control, width, height);
  gtk_fixed_put(GTK_FIXED(fixed), control, x, y);
}

// A provider added to a style context styles that widget alone, not its children, so the function
// calls itself for everything inside a container.
void applyStyle(GtkWidget* widget, GtkCssProvider* provider) {
  gtk_style_context_add_provider(gtk_widget_get_style_context(widget),
                                 GTK_STYLE_PROVIDER(provider),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  if (GTK_IS_CONTAINER(widget)) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* child = children; child; child = child->next)
      applyStyle(GTK_WIDGET(child->data), provider);
    // The list cells are the caller's to free, while the widgets they point to still belong to the
    // container.
    g_list_free(children);
  }
}

// Long entries are cut with an ellipsis rather than widening the list past its place.
void shrinkToWidth(GtkWidget* comboBox) {
  GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(comboBox));
  for (GList* cell = cells; cell; cell = cell->next)
    if (GTK_IS_CELL_RENDERER_TEXT(cell->data))
      g_object_set(cell->data, "ellipsize", PANGO_ELLIPSIZE_END, "width-chars", 1, nullptr);
  g_list_free(cells);
}

GtkWidget* flatButton(const char* label) {
  GtkWidget* button = gtk_button_new_with_label(label);
  gtk_button_set_relief(GTK_BUTTON(button), GTK_RELIEF_NONE);
  return button;
}

// Handles what is already queued and returns without blocking, so showing or destroying a window
// takes effect although no GTK main loop is running.
void runPendingEvents() {
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

}  // namespace

GtkSetupDialog::~GtkSetupDialog() { close(); }

bool GtkSetupDialog::open(const std::string& title, const std::vector<std::string>& resolutions) {
  // A second open while the window exists fails and leaves it alone. gtk_init_check reports a
  // missing display, where gtk_init would end the program.
  if (window_ || !gtk_init_check(nullptr, nullptr)) return false;
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window_), title.c_str());
  gtk_window_set_resizable(GTK_WINDOW(window_), FALSE);
  gtk_window_set_position(GTK_WINDOW(window_), GTK_WIN_POS_CENTER);
  // A tool window: small caption, no taskbar button, no minimise or maximise box.
  gtk_window_set_type_hint(GTK_WINDOW(window_), GDK_WINDOW_TYPE_HINT_UTILITY);
  gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window_), TRUE);

  GtkWidget* fixed = gtk_fixed_new();
  gtk_widget_set_size_request(fixed, kClientWidth, kClientHeight);
  gtk_container_add(GTK_CONTAINER(window_), fixed);

  // The frame is a sibling of the controls, not their parent. It spans x 10 to 291 and y 7 to 115,
  // and goes in first so that the controls inside that area are drawn after it.
  place(fixed, gtk_frame_new("Setup"), 10, 7, 281, 108);
  GtkWidget* label = gtk_label_new("Screen Resolution:");
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  place(fixed, label, 20, 33, 100, 20);
  resolutions_ = gtk_combo_box_text_new();
  // Entries keep the order of the vector, so a list index is also an index into resolutions.
  for (const std::string& text : resolutions)
    gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(resolutions_), text.c_str());
  shrinkToWidth(resolutions_);
  place(fixed, resolutions_, 120, 30, 160, -1);
  windowed_ = gtk_check_button_new_with_label("Windowed");
  place(fixed, windowed_, 20, 60, 80, 20);
  lowQuality_ = gtk_check_button_new_with_label("Low Quality");
  place(fixed, lowQuality_, 20, 80, 80, 20);
  GtkWidget* cancel = flatButton("Cancel");
  place(fixed, cancel, 120, 75, 70, 22);
  GtkWidget* start = flatButton("Start");
  place(fixed, start, 208, 75, 70, 22);

  GtkCssProvider* style = gtk_css_provider_new();
  gtk_css_provider_load_from_data(style, kCompactStyle, -1, nullptr);
  // This must follow the last place call, because applyStyle reaches just the widgets already in
  // the tree. The style contexts hold their own references, so ours can be dropped afterwards.
  applyStyle(window_, style);
  g_object_unref(style);

  g_signal_connect(window_, "delete-event", G_CALLBACK(onDelete), this);
  g_signal_connect(windowed_, "toggled", G_CALLBACK(onWindowedToggled), this);
  g_signal_connect(cancel, "clicked", G_CALLBACK(onCancel), this);
  g_signal_connect(start, "clicked", G_CALLBACK(onStart), this);

  // Wakes the wait now and then, so that an end signal is seen while nothing else happens.
  wakeUp_ = g_timeout_add(kSignalCheckMs, [](gpointer) { return gboolean{G_SOURCE_CONTINUE}; },
                          nullptr);
  gtk_widget_show_all(window_);
  runPendingEvents();
  return true;
}

void GtkSetupDialog::selectResolution(int index) {
  if (resolutions_) gtk_combo_box_set_active(GTK_COMBO_BOX(resolutions_), index);
}

int GtkSetupDialog::selectedResolution() {
  // GTK also answers -1 when no entry is selected, so callers can't tell that from a closed
  // dialog.
  return resolutions_ ? gtk_combo_box_get_active(GTK_COMBO_BOX(resolutions_)) : -1;
}

void GtkSetupDialog::setWindowed(int state) {
  if (!windowed_) return;
  // GTK emits "toggled" inside gtk_toggle_button_set_active when the state changes, so raising the
  // flag around this one call is enough for onWindowedToggled to ignore it.
  settingWindowed_ = true;
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(windowed_), state != 0);
  settingWindowed_ = false;
}

int GtkSetupDialog::windowed() {
  return windowed_ && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(windowed_)) ? 1 : 0;
}

void GtkSetupDialog::setLowQualityEnabled(bool enabled) {
  if (lowQuality_) gtk_widget_set_sensitive(lowQuality_, enabled);
}

bool GtkSetupDialog::lowQualityTicked() {
  return lowQuality_ && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(lowQuality_));
}

SetupDialogEvent GtkSetupDialog::waitEvent() {
  // An end signal closes the dialog as its close box does.
  if (!window_ || EndRequested()) return SetupDialogEvent::CloseBox;
  // One blocking iteration may run a handler, several or just the timer, hence the second test: an
  // empty queue yields Other and lets the caller come round again. Events already queued are
  // returned without entering the loop.
  if (events_.empty()) gtk_main_iteration_do(TRUE);
  if (events_.empty()) return SetupDialogEvent::Other;
  const SetupDialogEvent event = events_.front();
  events_.pop_front();
  return event;
}

void GtkSetupDialog::close() {
  if (!window_) return;
  // The timer is not tied to the window and would go on firing after it. Destroying the window
  // takes its child controls along, so their pointers are cleared together with it.
  g_source_remove(wakeUp_);
  wakeUp_ = 0;
  gtk_widget_destroy(window_);
  window_ = resolutions_ = windowed_ = lowQuality_ = nullptr;
  // Unread events must not reach a later open of the same object.
  events_.clear();
  runPendingEvents();
}

gboolean GtkSetupDialog::onDelete(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<GtkSetupDialog*>(self)->events_.push_back(SetupDialogEvent::CloseBox);
  // TRUE stops GTK's default handling, which would destroy the window and leave window_ dangling;
  // it stays until close is called.
  return TRUE;
}

void GtkSetupDialog::onWindowedToggled(GtkToggleButton*, gpointer self) {
  auto* dialog = static_cast<GtkSetupDialog*>(self);
  if (!dialog->settingWindowed_) dialog->events_.push_back(SetupDialogEvent::WindowedChanged);
}

void GtkSetupDialog::onCancel(GtkButton*, gpointer self) {
  static_cast<GtkSetupDialog*>(self)->events_.push_back(SetupDialogEvent::Cancel);
}

void GtkSetupDialog::onStart(GtkButton*, gpointer self) {
  static_cast<GtkSetupDialog*>(self)->events_.push_back(SetupDialogEvent::Start);
}

}  // namespace brontavel
