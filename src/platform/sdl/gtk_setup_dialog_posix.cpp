#include "platform/sdl/gtk_setup_dialog.h"

#include <SDL2/SDL_video.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <cstring>

#include "platform/sdl/desktop_libraries.h"
#include "platform/signals.h"

namespace brontavel {

// Every GTK, GDK, GObject and GLib function the dialog calls, looked up in the library by
// name. GTK's headers give the types; the macros that would call GTK behind our back (type
// checks, casts, g_signal_connect) are spelt out with these.
#define BRONTAVEL_GTK_FUNCTIONS(X)                                                           \
  X(gtk_init_check) X(gdk_set_allowed_backends) X(gtk_window_new) X(gtk_window_set_title)     \
  X(gtk_window_set_resizable) X(gtk_window_set_position) X(gtk_window_set_type_hint)         \
  X(gtk_window_set_skip_taskbar_hint) X(gtk_fixed_new) X(gtk_fixed_put)                      \
  X(gtk_widget_set_size_request) X(gtk_container_add) X(gtk_container_get_children)          \
  X(gtk_container_get_type) X(gtk_frame_new) X(gtk_label_new) X(gtk_label_set_xalign)        \
  X(gtk_combo_box_text_new) X(gtk_combo_box_text_append_text) X(gtk_combo_box_set_active)    \
  X(gtk_combo_box_get_active) X(gtk_cell_layout_get_cells) X(gtk_cell_renderer_text_get_type) \
  X(gtk_check_button_new_with_label) X(gtk_button_new_with_label) X(gtk_button_set_relief)   \
  X(gtk_toggle_button_set_active) X(gtk_toggle_button_get_active) X(gtk_widget_set_sensitive) \
  X(gtk_css_provider_new) X(gtk_css_provider_load_from_data) X(gtk_style_context_add_provider) \
  X(gtk_widget_get_style_context) X(gtk_widget_show_all) X(gtk_widget_destroy)               \
  X(gtk_events_pending) X(gtk_main_iteration_do) X(g_type_check_instance_is_a) X(g_object_set) \
  X(g_object_unref) X(g_list_free) X(g_signal_connect_data) X(g_timeout_add) X(g_source_remove)

struct GtkFunctions {
  BRONTAVEL_GTK_FUNCTIONS(BRONTAVEL_FUNCTION_POINTER)
};

namespace {

constexpr int kClientWidth = 300;
constexpr int kClientHeight = 119;
constexpr guint kSignalCheckMs = 100;

// The controls are laid out in pixels, so they get a font and padding that fit them.
constexpr char kCompactStyle[] =
    "* { font-size: 10px; }"
    "button { padding: 0 4px; min-height: 0; }"
    "combobox button { padding: 0 4px; min-height: 0; }"
    "checkbutton { padding: 0; min-height: 0; }";

// GTK's functions, or null where the library cannot be opened or lacks one of them. The
// process has one GTK, looked up once; it is never unloaded (GTK does not survive that).
const GtkFunctions* openGtk(const std::string& library) {
  if (!OpenDesktopLibrary(library.c_str())) return nullptr;
  return OpenDesktopLibraryOnce<GtkFunctions>(
      library.c_str(), [](void* handle, GtkFunctions& functions) {
        bool complete = true;
        BRONTAVEL_GTK_FUNCTIONS(BRONTAVEL_LOOK_UP_FUNCTION)
        return complete;
      });
}

template <typename Type>
Type* as(void* instance) {
  return static_cast<Type*>(instance);
}

bool isA(const GtkFunctions& gtk, void* instance, GType type) {
  return gtk.g_type_check_instance_is_a(static_cast<GTypeInstance*>(instance), type);
}

template <typename Handler>
void connect(const GtkFunctions& gtk, GtkWidget* widget, const char* signal, Handler handler,
             gpointer data) {
  gtk.g_signal_connect_data(widget, signal, reinterpret_cast<GCallback>(handler), data, nullptr,
                            GConnectFlags{});
}

void place(const GtkFunctions& gtk, GtkWidget* fixed, GtkWidget* control, int x, int y,
           int width, int height) {
  gtk.gtk_widget_set_size_request(control, width, height);
  gtk.gtk_fixed_put(as<GtkFixed>(fixed), control, x, y);
}

void applyStyle(const GtkFunctions& gtk, GtkWidget* widget, GtkCssProvider* provider) {
  gtk.gtk_style_context_add_provider(gtk.gtk_widget_get_style_context(widget),
                                     as<GtkStyleProvider>(provider),
                                     GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  if (isA(gtk, widget, gtk.gtk_container_get_type())) {
    GList* children = gtk.gtk_container_get_children(as<GtkContainer>(widget));
    for (GList* child = children; child; child = child->next)
      applyStyle(gtk, as<GtkWidget>(child->data), provider);
    gtk.g_list_free(children);
  }
}

// Long entries are cut with an ellipsis rather than widening the list past its place.
void shrinkToWidth(const GtkFunctions& gtk, GtkWidget* comboBox) {
  GList* cells = gtk.gtk_cell_layout_get_cells(as<GtkCellLayout>(comboBox));
  for (GList* cell = cells; cell; cell = cell->next)
    if (isA(gtk, cell->data, gtk.gtk_cell_renderer_text_get_type()))
      gtk.g_object_set(cell->data, "ellipsize", PANGO_ELLIPSIZE_END, "width-chars", 1, nullptr);
  gtk.g_list_free(cells);
}

GtkWidget* flatButton(const GtkFunctions& gtk, const char* label) {
  GtkWidget* button = gtk.gtk_button_new_with_label(label);
  gtk.gtk_button_set_relief(as<GtkButton>(button), GTK_RELIEF_NONE);
  return button;
}

void runPendingEvents(const GtkFunctions& gtk) {
  while (gtk.gtk_events_pending()) gtk.gtk_main_iteration_do(FALSE);
}

}  // namespace

struct GtkSignals {
  static GtkSetupDialog& dialog(gpointer self) { return *static_cast<GtkSetupDialog*>(self); }
  // Also when something outside destroys the window: the controls are gone with it, and the
  // user can no longer answer, as after the close box.
  static void onDestroy(GtkWidget*, gpointer self) {
    GtkSetupDialog& gone = dialog(self);
    gone.window_ = gone.resolutions_ = gone.windowed_ = gone.lowQuality_ = nullptr;
    gone.events_.push_back(SetupDialogEvent::CloseBox);
  }
  static gboolean onDelete(GtkWidget*, GdkEvent*, gpointer self) {
    dialog(self).events_.push_back(SetupDialogEvent::CloseBox);
    return TRUE;
  }
  static void onWindowedToggled(GtkToggleButton*, gpointer self) {
    if (!dialog(self).settingWindowed_)
      dialog(self).events_.push_back(SetupDialogEvent::WindowedChanged);
  }
  static void onCancel(GtkButton*, gpointer self) {
    dialog(self).events_.push_back(SetupDialogEvent::Cancel);
  }
  static void onStart(GtkButton*, gpointer self) {
    dialog(self).events_.push_back(SetupDialogEvent::Start);
  }
};

GtkSetupDialog::~GtkSetupDialog() { close(); }

bool GtkSetupDialog::open(const std::string& title, const std::vector<std::string>& resolutions) {
  if (window_) return false;
  gtk_ = openGtk(library_);
  if (!gtk_) return false;
  const GtkFunctions& gtk = *gtk_;
  // The dialog goes where the demo goes, unless GTK was told otherwise.
  const char* videoDriver = SDL_GetCurrentVideoDriver();
  const char* gdkBackend = std::getenv("GDK_BACKEND");
  if (videoDriver && std::strcmp(videoDriver, "x11") == 0 && !(gdkBackend && *gdkBackend))
    gtk.gdk_set_allowed_backends("x11");
  if (!gtk.gtk_init_check(nullptr, nullptr)) return false;

  window_ = gtk.gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = as<GtkWindow>(window_);
  gtk.gtk_window_set_title(window, title.c_str());
  gtk.gtk_window_set_resizable(window, FALSE);
  gtk.gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  // A tool window: small caption, no taskbar button, no minimise or maximise box.
  gtk.gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_UTILITY);
  gtk.gtk_window_set_skip_taskbar_hint(window, TRUE);

  GtkWidget* fixed = gtk.gtk_fixed_new();
  gtk.gtk_widget_set_size_request(fixed, kClientWidth, kClientHeight);
  gtk.gtk_container_add(as<GtkContainer>(window_), fixed);

  place(gtk, fixed, gtk.gtk_frame_new("Setup"), 10, 7, 281, 108);
  GtkWidget* label = gtk.gtk_label_new("Screen Resolution:");
  gtk.gtk_label_set_xalign(as<GtkLabel>(label), 0);
  place(gtk, fixed, label, 20, 33, 100, 20);
  resolutions_ = gtk.gtk_combo_box_text_new();
  for (const std::string& text : resolutions)
    gtk.gtk_combo_box_text_append_text(as<GtkComboBoxText>(resolutions_), text.c_str());
  shrinkToWidth(gtk, resolutions_);
  place(gtk, fixed, resolutions_, 120, 30, 160, -1);
  windowed_ = gtk.gtk_check_button_new_with_label("Windowed");
  place(gtk, fixed, windowed_, 20, 60, 80, 20);
  lowQuality_ = gtk.gtk_check_button_new_with_label("Low Quality");
  place(gtk, fixed, lowQuality_, 20, 80, 80, 20);
  GtkWidget* cancel = flatButton(gtk, "Cancel");
  place(gtk, fixed, cancel, 120, 75, 70, 22);
  GtkWidget* start = flatButton(gtk, "Start");
  place(gtk, fixed, start, 208, 75, 70, 22);

  GtkCssProvider* style = gtk.gtk_css_provider_new();
  gtk.gtk_css_provider_load_from_data(style, kCompactStyle, -1, nullptr);
  applyStyle(gtk, window_, style);
  gtk.g_object_unref(style);

  connect(gtk, window_, "delete-event", GtkSignals::onDelete, this);
  connect(gtk, window_, "destroy", GtkSignals::onDestroy, this);
  connect(gtk, windowed_, "toggled", GtkSignals::onWindowedToggled, this);
  connect(gtk, cancel, "clicked", GtkSignals::onCancel, this);
  connect(gtk, start, "clicked", GtkSignals::onStart, this);

  // Wakes the wait now and then, so that an end signal is seen while nothing else happens.
  wakeUp_ = gtk.g_timeout_add(
      kSignalCheckMs, [](gpointer) { return gboolean{G_SOURCE_CONTINUE}; }, nullptr);
  gtk.gtk_widget_show_all(window_);
  runPendingEvents(gtk);
  return true;
}

void GtkSetupDialog::selectResolution(int index) {
  if (resolutions_) gtk_->gtk_combo_box_set_active(as<GtkComboBox>(resolutions_), index);
}

int GtkSetupDialog::selectedResolution() {
  return resolutions_ ? gtk_->gtk_combo_box_get_active(as<GtkComboBox>(resolutions_)) : -1;
}

void GtkSetupDialog::setWindowed(int state) {
  if (!windowed_) return;
  settingWindowed_ = true;
  gtk_->gtk_toggle_button_set_active(as<GtkToggleButton>(windowed_), state != 0);
  settingWindowed_ = false;
}

int GtkSetupDialog::windowed() {
  return windowed_ && gtk_->gtk_toggle_button_get_active(as<GtkToggleButton>(windowed_)) ? 1 : 0;
}

void GtkSetupDialog::setLowQualityEnabled(bool enabled) {
  if (lowQuality_) gtk_->gtk_widget_set_sensitive(lowQuality_, enabled);
}

bool GtkSetupDialog::lowQualityTicked() {
  return lowQuality_ && gtk_->gtk_toggle_button_get_active(as<GtkToggleButton>(lowQuality_));
}

SetupDialogEvent GtkSetupDialog::waitEvent() {
  // An end signal closes the dialog as its close box does.
  if (!window_ || EndRequested()) return SetupDialogEvent::CloseBox;
  if (events_.empty()) gtk_->gtk_main_iteration_do(TRUE);
  if (events_.empty()) return SetupDialogEvent::Other;
  const SetupDialogEvent event = events_.front();
  events_.pop_front();
  return event;
}

void GtkSetupDialog::close() {
  if (wakeUp_ == 0) return;  // never opened, or closed already
  gtk_->g_source_remove(wakeUp_);
  wakeUp_ = 0;
  if (window_) gtk_->gtk_widget_destroy(window_);
  events_.clear();
  runPendingEvents(*gtk_);
}

}  // namespace brontavel
