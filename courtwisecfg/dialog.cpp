/*
 * Builds a GTK window with four labelled boxes and Ok and Cancel buttons, fills the boxes from the
 * stored profile and runs the GTK main loop until the window is destroyed. RunConfigurationDialog
 * drives the order: BuildWindow, then FillFromProfile, then showing the window and focusing the
 * first box, then gtk_main. Every handler gets the address of the ConfigDialog on
 * RunConfigurationDialog's stack, which stays valid because gtk_main only returns after the
 * window's destroy signal. Ok saves through SaveProfile and closes only on success; Cancel, Escape
 * and Enter in a box close without saving, and F12 shows the About box.
 */
#include "courtwisecfg/dialog.h"

namespace cfg {

namespace {

constexpr const char* kWindowTitle = "Courtwise  configuration";
constexpr const char* kAboutTitle = "About Courtwise configuration";
constexpr const char* kAboutText = "Courtwise configuration Version 3.0";
constexpr const char* kOkLabel = "OK";
constexpr int kSpacing = 6;
constexpr int kBorder = 12;
constexpr int kEntryWidthChars = 30;

// GTK owns the widgets; the struct only holds pointers to them and the folder passed to FillBoxes
// and SaveProfile.
struct ConfigDialog {
  std::string toolFolder;
  GtkWidget* window = nullptr;
  GtkWidget* firstName = nullptr;
  GtkWidget* lastName = nullptr;
  GtkWidget* email = nullptr;
  GtkWidget* login = nullptr;
  // The stored profile is shown as it is, even a login the box would not
  // let the player type.
  bool fillingBoxes = false;
};

std::string EntryText(GtkWidget* entry) {
  return gtk_entry_get_text(GTK_ENTRY(entry));
}

// GTK needs UTF-8; a profile written in another encoding is shown with its
// odd bytes replaced rather than refused.
void SetEntryText(GtkWidget* entry, const std::string& text) {
  // Returns a new valid copy, which is freed once GTK has taken its own copy.
  gchar* valid = g_utf8_make_valid(text.c_str(), gssize(text.size()));
  gtk_entry_set_text(GTK_ENTRY(entry), valid);
  g_free(valid);
}

// A message box with one OK button whose caption a screen reader announces
// (GTK would otherwise name it after its kind, such as "Information").
void RunMessageBox(GtkWindow* parent, GtkMessageType kind, const char* caption, const char* text) {
  // With "%s", the profile text is never read as a format string. GTK_BUTTONS_NONE leaves room for
  // the single OK button added below.
  GtkWidget* box =
      gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, kind, GTK_BUTTONS_NONE, "%s", text);
  gtk_window_set_title(GTK_WINDOW(box), caption);
  atk_object_set_name(gtk_widget_get_accessible(box), caption);
  gtk_dialog_add_button(GTK_DIALOG(box), kOkLabel, GTK_RESPONSE_OK);
  // Blocks in a nested loop until the box is answered or closed.
  gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
}

void CloseWithoutSaving(ConfigDialog& dialog) {
  // Destroying the window emits "destroy", which ends gtk_main.
  gtk_widget_destroy(dialog.window);
}

void ShowAbout(GtkWindow* parent) {
  RunMessageBox(parent, GTK_MESSAGE_INFO, kAboutTitle, kAboutText);
}

// The login box turns letters to lower case as they are typed or pasted and
// takes no more than six characters.
void OnLoginInsertText(GtkEditable* editable, gchar* text, gint length, gint* position,
                       gpointer data) {
  // While boxes are filled from the profile, stored text goes in unchanged.
  if (static_cast<ConfigDialog*>(data)->fillingBoxes) return;
  // A negative length means the text ends at its NUL.
  const std::string typed = length < 0 ? std::string(text) : std::string(text, size_t(length));
  const size_t held = gtk_entry_get_text_length(GTK_ENTRY(editable));
  const std::string kept = LoginBoxInsertion(held, typed);
  // Nothing to change, so GTK's own insertion goes ahead.
  if (kept == typed) return;
  // Stops the original text from being inserted; only the kept part goes in below.
  g_signal_stop_emission_by_name(editable, "insert-text");
  if (kept.size() < typed.size()) gtk_widget_error_bell(GTK_WIDGET(editable));
  if (kept.empty()) return;
  // The handler is blocked around the insertion, or the nested insert-text would call it again.
  // The position is advanced past the inserted text.
  g_signal_handlers_block_by_func(editable, reinterpret_cast<gpointer>(OnLoginInsertText), data);
  gtk_editable_insert_text(editable, kept.c_str(), gint(kept.size()), position);
  g_signal_handlers_unblock_by_func(editable, reinterpret_cast<gpointer>(OnLoginInsertText), data);
}

// Enter in a box is the dialog's own OK command, which closes it without
// saving; only the "Ok" button saves.
void OnEntryActivate(GtkEntry*, gpointer data) {
  CloseWithoutSaving(*static_cast<ConfigDialog*>(data));
}

gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto& dialog = *static_cast<ConfigDialog*>(data);
  if (event->keyval == GDK_KEY_Escape) {
    CloseWithoutSaving(dialog);
    // TRUE stops any further handling of the key.
    return TRUE;
  }
  if (event->keyval == GDK_KEY_F12) {
    ShowAbout(GTK_WINDOW(dialog.window));
    return TRUE;
  }
  return FALSE;
}

void OnOkClicked(GtkButton*, gpointer data) {
  auto& dialog = *static_cast<ConfigDialog*>(data);
  const Boxes boxes = {EntryText(dialog.firstName), EntryText(dialog.lastName),
                       EntryText(dialog.email), EntryText(dialog.login)};
  const SaveOutcome outcome = SaveProfile(boxes, dialog.toolFolder);
  ShowMessage(GTK_WINDOW(dialog.window), outcome.message);
  // When saving fails the window stays open with the player's text.
  if (outcome.saved) gtk_widget_destroy(dialog.window);
}

void OnCancelClicked(GtkButton*, gpointer data) {
  CloseWithoutSaving(*static_cast<ConfigDialog*>(data));
}

// A label tied to its box, so that a screen reader names the box by it.
GtkWidget* AddLabelledEntry(GtkWidget* column, const char* labelText, ConfigDialog& dialog) {
  GtkWidget* label = gtk_label_new(labelText);
  gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
  GtkWidget* entry = gtk_entry_new();
  gtk_entry_set_width_chars(GTK_ENTRY(entry), kEntryWidthChars);
  // The mnemonic link, the accessible name and the labelled-by relation together let a screen
  // reader name the box after its label.
  gtk_label_set_mnemonic_widget(GTK_LABEL(label), entry);
  AtkObject* entryAccessible = gtk_widget_get_accessible(entry);
  atk_object_set_name(entryAccessible, labelText);
  atk_object_add_relationship(entryAccessible, ATK_RELATION_LABELLED_BY,
                              gtk_widget_get_accessible(label));
  gtk_box_pack_start(GTK_BOX(column), label, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(column), entry, FALSE, FALSE, 0);
  g_signal_connect(entry, "activate", G_CALLBACK(OnEntryActivate), &dialog);
  return entry;
}

GtkWidget* AddButton(GtkWidget* row, const char* labelText, GCallback onClicked,
                     ConfigDialog& dialog) {
  GtkWidget* button = gtk_button_new_with_label(labelText);
  gtk_box_pack_start(GTK_BOX(row), button, TRUE, TRUE, 0);
  g_signal_connect(button, "clicked", onClicked, &dialog);
  return button;
}

void BuildWindow(ConfigDialog& dialog) {
  dialog.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(dialog.window), kWindowTitle);
  gtk_window_set_resizable(GTK_WINDOW(dialog.window), FALSE);
  gtk_container_set_border_width(GTK_CONTAINER(dialog.window), kBorder);

  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, kSpacing);
  gtk_container_add(GTK_CONTAINER(dialog.window), column);
  dialog.firstName = AddLabelledEntry(column, "First name", dialog);
  dialog.lastName = AddLabelledEntry(column, "Last name", dialog);
  dialog.email = AddLabelledEntry(column, "E-mail", dialog);
  dialog.login = AddLabelledEntry(column, "Login", dialog);
  // Only the login box gets the lower-casing and length filter.
  g_signal_connect(dialog.login, "insert-text", G_CALLBACK(OnLoginInsertText), &dialog);

  GtkWidget* buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, kSpacing);
  gtk_box_pack_start(GTK_BOX(column), buttons, FALSE, FALSE, kSpacing);
  AddButton(buttons, "Ok", G_CALLBACK(OnOkClicked), dialog);
  AddButton(buttons, "Cancel", G_CALLBACK(OnCancelClicked), dialog);

  g_signal_connect(dialog.window, "key-press-event", G_CALLBACK(OnKeyPress), &dialog);
  // Ends gtk_main in RunConfigurationDialog whenever the window goes, whatever closed it.
  g_signal_connect(dialog.window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
}

void FillFromProfile(ConfigDialog& dialog) {
  const Boxes boxes = FillBoxes(dialog.toolFolder);
  // Lets OnLoginInsertText pass the stored login through untouched.
  dialog.fillingBoxes = true;
  SetEntryText(dialog.firstName, boxes.firstName);
  SetEntryText(dialog.lastName, boxes.lastName);
  SetEntryText(dialog.email, boxes.email);
  SetEntryText(dialog.login, boxes.login);
  dialog.fillingBoxes = false;
}

}  // namespace

void ShowMessage(GtkWindow* parent, const Message& message) {
  // The box kind is chosen by comparing the caption with kErrorCaption.
  const bool isError = message.caption == kErrorCaption;
  RunMessageBox(parent, isError ? GTK_MESSAGE_ERROR : GTK_MESSAGE_INFO, message.caption.c_str(),
                message.text.c_str());
}

void RunConfigurationDialog(const std::string& toolFolder) {
  ConfigDialog dialog;
  dialog.toolFolder = toolFolder;
  BuildWindow(dialog);
  FillFromProfile(dialog);
  gtk_widget_show_all(dialog.window);
  gtk_widget_grab_focus(dialog.firstName);
  // Returns only after the window has been destroyed, so dialog outlives every handler call.
  gtk_main();
}

}  // namespace cfg
