#include "voxtoggle/dialog.h"

namespace voxtoggle {

namespace {

constexpr const char* kWindowTitle = "Voxtoggle";
constexpr const char* kAboutTitle = "About Voxtoggle";
constexpr const char* kAboutText = "Voxtoggle Version 1.0";
constexpr const char* kOkLabel = "OK";
constexpr const char* kSpeechOnDescription = "Speech is on";
constexpr const char* kSpeechOffDescription = "Speech is off";
constexpr int kSpacing = 6;
constexpr int kBorder = 12;
constexpr int kButtonWidth = 210;

struct SwitchDialog {
  std::string folder;
  GtkWidget* window = nullptr;
  int exitStatus = 0;
};

void RunMessageBox(GtkWindow* parent, GtkMessageType kind, const char* caption, const char* text) {
  GtkWidget* box =
      gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, kind, GTK_BUTTONS_NONE, "%s", text);
  gtk_window_set_title(GTK_WINDOW(box), caption);
  // GTK would otherwise name the box after its kind, such as "Information".
  atk_object_set_name(gtk_widget_get_accessible(box), caption);
  gtk_dialog_add_button(GTK_DIALOG(box), kOkLabel, GTK_RESPONSE_OK);
  gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
}

void Close(SwitchDialog& dialog) {
  gtk_widget_destroy(dialog.window);
}

// Every switch ends the dialog, whether it worked or not: the message says
// which, and a failed one is tried again by starting the tool again.
void FinishSwitch(SwitchDialog& dialog, const SwitchOutcome& outcome) {
  ShowMessage(GTK_WINDOW(dialog.window), outcome.message);
  dialog.exitStatus = outcome.switched ? 0 : 1;
  Close(dialog);
}

void OnEnableClicked(GtkButton*, gpointer data) {
  auto& dialog = *static_cast<SwitchDialog*>(data);
  FinishSwitch(dialog, EnableSpeech(dialog.folder));
}

void OnDisableClicked(GtkButton*, gpointer data) {
  auto& dialog = *static_cast<SwitchDialog*>(data);
  FinishSwitch(dialog, DisableSpeech(dialog.folder));
}

void OnCloseClicked(GtkButton*, gpointer data) {
  Close(*static_cast<SwitchDialog*>(data));
}

// Enter presses the focused button, as in any dialog; Escape closes, and F12
// stands in for the about item of a window menu.
gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto& dialog = *static_cast<SwitchDialog*>(data);
  if (event->keyval == GDK_KEY_Escape) {
    Close(dialog);
    return TRUE;
  }
  if (event->keyval == GDK_KEY_F12) {
    RunMessageBox(GTK_WINDOW(dialog.window), GTK_MESSAGE_INFO, kAboutTitle, kAboutText);
    return TRUE;
  }
  return FALSE;
}

GtkWidget* AddButton(GtkWidget* column, const char* labelText, GCallback onClicked,
                     SwitchDialog& dialog) {
  GtkWidget* button = gtk_button_new_with_label(labelText);
  gtk_widget_set_size_request(button, kButtonWidth, -1);
  atk_object_set_name(gtk_widget_get_accessible(button), labelText);
  gtk_box_pack_start(GTK_BOX(column), button, FALSE, FALSE, 0);
  g_signal_connect(button, "clicked", onClicked, &dialog);
  return button;
}

void BuildWindow(SwitchDialog& dialog, SpeechSwitch state) {
  dialog.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(dialog.window), kWindowTitle);
  gtk_window_set_resizable(GTK_WINDOW(dialog.window), FALSE);
  gtk_container_set_border_width(GTK_CONTAINER(dialog.window), kBorder);
  // Read by a screen reader with the window, since the one button that
  // cannot be pressed is never reached with Tab.
  const bool speechOn = state == SpeechSwitch::On;
  atk_object_set_description(gtk_widget_get_accessible(dialog.window),
                             speechOn ? kSpeechOnDescription : kSpeechOffDescription);

  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, kSpacing);
  gtk_container_add(GTK_CONTAINER(dialog.window), column);
  GtkWidget* enable = AddButton(column, "Enable", G_CALLBACK(OnEnableClicked), dialog);
  GtkWidget* disable = AddButton(column, "Disable", G_CALLBACK(OnDisableClicked), dialog);
  AddButton(column, "Close", G_CALLBACK(OnCloseClicked), dialog);
  gtk_widget_set_sensitive(enable, !speechOn);
  gtk_widget_set_sensitive(disable, speechOn);

  g_signal_connect(dialog.window, "key-press-event", G_CALLBACK(OnKeyPress), &dialog);
  g_signal_connect(dialog.window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(dialog.window);
  gtk_widget_grab_focus(speechOn ? disable : enable);
}

}  // namespace

void ShowMessage(GtkWindow* parent, const Message& message) {
  const bool isError = message.caption == kErrorCaption;
  RunMessageBox(parent, isError ? GTK_MESSAGE_ERROR : GTK_MESSAGE_INFO, message.caption.c_str(),
                message.text.c_str());
}

int RunSwitchDialog(const std::string& folder, SpeechSwitch state) {
  SwitchDialog dialog;
  dialog.folder = folder;
  BuildWindow(dialog, state);
  gtk_main();
  return dialog.exitStatus;
}

}  // namespace voxtoggle
