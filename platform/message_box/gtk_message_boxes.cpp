#include "platform/message_box/gtk_message_boxes.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <utility>

namespace platform {

namespace {

constexpr const char* kOkLabel = "OK";
constexpr std::string_view kPartSeparator = "\n\n";

void WriteToStandardError(const std::string& programName, std::string_view caption,
                          std::string_view text) {
  std::fprintf(stderr, "%s: %.*s %.*s\n", programName.c_str(), int(caption.size()), caption.data(),
               int(text.size()), text.data());
  std::fflush(stderr);
}

// GTK wants UTF-8; anything else is shown with its odd bytes replaced.
std::string Utf8(std::string_view text) {
  gchar* valid = g_utf8_make_valid(text.data(), gssize(text.size()));
  std::string result(valid);
  g_free(valid);
  return result;
}

void RunDialog(std::string_view text, std::string_view caption) {
  const size_t separator = text.find(kPartSeparator);
  const std::string message = Utf8(text.substr(0, separator));
  const std::string title = Utf8(caption);
  const GtkMessageType kind = caption == "Error!" ? GTK_MESSAGE_ERROR : GTK_MESSAGE_INFO;
  GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, kind, GTK_BUTTONS_NONE, "%s",
                                          message.c_str());
  if (separator != std::string_view::npos) {
    const std::string explanation = Utf8(text.substr(separator + kPartSeparator.size()));
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(box), "%s", explanation.c_str());
  }
  // A screen reader names the box by its caption, not by its kind ("Error").
  gtk_window_set_title(GTK_WINDOW(box), title.c_str());
  atk_object_set_name(gtk_widget_get_accessible(box), title.c_str());
  gtk_window_set_keep_above(GTK_WINDOW(box), TRUE);
  gtk_dialog_add_button(GTK_DIALOG(box), kOkLabel, GTK_RESPONSE_OK);
  gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
  gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
  // Let the box leave the screen before the game goes on.
  while (gtk_events_pending()) gtk_main_iteration();
}

}  // namespace

GtkMessageBoxes::GtkMessageBoxes(std::string programName) : programName_(std::move(programName)) {}

bool GtkMessageBoxes::GtkReady() {
  if (gtk_ == Gtk::Untried) {
    // The game's own number and text handling stays in the C locale.
    gtk_disable_setlocale();
    gtk_ = gtk_init_check(nullptr, nullptr) ? Gtk::Ready : Gtk::Unavailable;
  }
  return gtk_ == Gtk::Ready;
}

void GtkMessageBoxes::Show(std::string_view text, std::string_view caption) {
  WriteToStandardError(programName_, caption, text);
  if (GtkReady()) RunDialog(text, caption);
}

}  // namespace platform
