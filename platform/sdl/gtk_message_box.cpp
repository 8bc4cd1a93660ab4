// platform/sdl/gtk_message_box.cpp -- the message box as a GTK 3 dialog, answered from the keyboard as on Windows
#include "platform/sdl/gtk_message_box.h"

#include "platform/sdl/sdl_state.h"

#include <csignal>
#include <cstdlib>

#include <glib-unix.h>
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

namespace {

// Widths in pixels, and the text width in characters after which the text wraps.
constexpr int boxBorder = 12;
constexpr int iconToTextSpacing = 16;
constexpr int buttonSpacing = 6;
constexpr int buttonMinimumWidth = 80;
constexpr int textWrapCharacters = 60;

enum class ToolkitState { untried, ready, unavailable };
ToolkitState toolkitState = ToolkitState::untried;

constexpr int quitSignalCount = sizeof quitSignals / sizeof quitSignals[0];

#ifdef GDK_WINDOWING_WAYLAND
// GDK's connection hangs up when the compositor ends. GDK would then end the
// program with a message of its own, from inside its event source; this
// watch comes first, at a higher priority, and names the display instead.
gboolean OnCompositorLost(gint, GIOCondition, gpointer) { EndOnLostWaylandDisplay(); }

void EndWhenTheCompositorIsLost() {
    GdkDisplay* display = gdk_display_get_default();
    if (!GDK_IS_WAYLAND_DISPLAY(display)) return;
    int connection = wl_display_get_fd(gdk_wayland_display_get_wl_display(display));
    g_unix_fd_add_full(G_PRIORITY_HIGH, connection, GIOCondition(G_IO_HUP | G_IO_ERR), OnCompositorLost, nullptr,
                       nullptr);
}
#else
void EndWhenTheCompositorIsLost() {}
#endif

// Mesa's GLX reads the X server's answers through XCB, which tells of a lost
// connection by leaving an answer out rather than through X's handler of a
// lost connection, and Mesa then reads the answer that is not there: SDL's GL
// start on a display that has just gone would crash. The box's own connection
// tells whether the server, or the compositor of a box on Wayland, has gone.
void EndIfTheBoxesDisplayHasGone() {
    GdkDisplay* display = gdk_display_get_default();
#ifdef GDK_WINDOWING_X11
    if (GDK_IS_X11_DISPLAY(display)) EndIfTheXDisplayHasGone(gdk_x11_display_get_xdisplay(display));
#endif
#ifdef GDK_WINDOWING_WAYLAND
    // A compositor being killed may not have hung up yet, but it answers no more.
    if (GDK_IS_WAYLAND_DISPLAY(display)) {
        EndIfTheCompositorHasGone(gdk_wayland_display_get_wl_display(display));
        EndIfTheCompositorDoesNotAnswer();
    }
#endif
}

// Starts GTK on first use; false for good when no display can be opened.
bool ToolkitReady() {
    if (toolkitState == ToolkitState::untried) {
        // GTK would otherwise set the C library's locale from the environment:
        // number formatting elsewhere in the program would change under it, and a
        // locale that is named but not installed would fall back to ASCII for
        // the C library. GTK's own texts are UTF-8 whatever the locale.
        gtk_disable_setlocale();
        // GDK would otherwise load the OpenGL driver to choose its visuals, which
        // is about half its start-up time; a message box draws nothing with GL. A
        // setting of the user's own is kept.
        setenv("GDK_GL", "disable", 0);
        // The boxes are known by the program's name and class, as its render
        // window is: GDK's class is the name with a capital, programWindowClass.
        g_set_prgname(programWindowName);
        toolkitState = gtk_init_check(nullptr, nullptr) ? ToolkitState::ready : ToolkitState::unavailable;
        // GDK puts its own handler of a lost X connection in place, which ends
        // the program without a word; ours says which display was lost.
        if (toolkitState == ToolkitState::ready) {
            EndWhenTheDisplayIsLost();
            EndWhenTheCompositorIsLost();
        }
    }
    return toolkitState == ToolkitState::ready;
}

// One shown box: what it answers to, its answer once given (0 before), and
// whether a quit signal came instead.
struct BoxRun {
    bool yesNo;
    int answer;
    GMainLoop* loop;
    bool quitRequested;
};

void Answer(BoxRun* run, int answer) {
    if (run->answer != 0) return;
    run->answer = answer;
    g_main_loop_quit(run->loop);
}

// The name under which each button keeps its answer.
const char answerDataName[] = "velkarin-answer";

void OnButtonClicked(GtkButton* button, gpointer data) {
    Answer(static_cast<BoxRun*>(data), GPOINTER_TO_INT(g_object_get_data(G_OBJECT(button), answerDataName)));
}

// The keys of a Windows message box: Escape closes an OK box (a Yes/No box has
// no Cancel and ignores it), Y and N answer with or without Alt, the arrows
// move the focus round the buttons as Tab does, Return and Space press the
// focused button.
gboolean OnKeyPress(GtkWidget* window, GdkEventKey* event, gpointer data) {
    BoxRun* run = static_cast<BoxRun*>(data);
    guint key = gdk_keyval_to_lower(event->keyval);
    bool withControl = (event->state & GDK_CONTROL_MASK) != 0;
    switch (key) {
    case GDK_KEY_Escape:
        if (!run->yesNo) Answer(run, IDOK);
        return TRUE;
    case GDK_KEY_y:
    case GDK_KEY_n:
        if (!run->yesNo || withControl) return FALSE;
        Answer(run, key == GDK_KEY_y ? IDYES : IDNO);
        return TRUE;
    case GDK_KEY_Right:
    case GDK_KEY_Down:
    case GDK_KEY_KP_Right:
    case GDK_KEY_KP_Down: gtk_widget_child_focus(window, GTK_DIR_TAB_FORWARD); return TRUE;
    case GDK_KEY_Left:
    case GDK_KEY_Up:
    case GDK_KEY_KP_Left:
    case GDK_KEY_KP_Up: gtk_widget_child_focus(window, GTK_DIR_TAB_BACKWARD); return TRUE;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
    case GDK_KEY_space:
    case GDK_KEY_KP_Space: {
        GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window));
        if (focus != nullptr && GTK_IS_BUTTON(focus)) gtk_button_clicked(GTK_BUTTON(focus));
        return TRUE;
    }
    default: return FALSE;
    }
}

gboolean OnQuitSignal(gpointer data) {
    BoxRun* run = static_cast<BoxRun*>(data);
    run->quitRequested = true;
    g_main_loop_quit(run->loop);
    return G_SOURCE_CONTINUE;
}

// While a box waits, the layer's handlers of the quit signals cannot act (it
// reads its events only between boxes), so GLib's take their place and end the
// wait. A signal ignored from the start stays ignored, as the layer leaves it.
struct QuitSignalWatch {
    struct sigaction previous[quitSignalCount];
    guint sources[quitSignalCount];
};

void WatchQuitSignals(QuitSignalWatch* watch, BoxRun* run) {
    for (int index = 0; index < quitSignalCount; ++index) {
        sigaction(quitSignals[index], nullptr, &watch->previous[index]);
        bool ignored = watch->previous[index].sa_handler == SIG_IGN;
        watch->sources[index] = ignored ? 0 : g_unix_signal_add(quitSignals[index], OnQuitSignal, run);
    }
}

// GLib leaves a signal at its default action when its watch goes; the layer's
// handler (or whatever was there) comes back.
void EndQuitSignalWatch(QuitSignalWatch* watch) {
    for (int index = 0; index < quitSignalCount; ++index) {
        if (watch->sources[index] == 0) continue;
        g_source_remove(watch->sources[index]);
        sigaction(quitSignals[index], &watch->previous[index], nullptr);
    }
}

// The close button and the window manager's close request act as Escape does.
gboolean OnDeleteEvent(GtkWidget*, GdkEvent*, gpointer data) {
    BoxRun* run = static_cast<BoxRun*>(data);
    if (!run->yesNo) Answer(run, IDOK);
    return TRUE;
}

// A window shown with no window manager gets no keyboard focus unless it takes
// it; with one, this asks the manager to activate it. Either way the box takes
// the keys as soon as it is on the screen, as a Windows box does. Once only: on
// GDK's Wayland backend presenting a shown window maps it again, and a handler
// that presented on every map would never let the box reach the compositor.
gboolean OnMapEvent(GtkWidget* window, GdkEvent*, gpointer data) {
    g_signal_handlers_disconnect_by_func(window, reinterpret_cast<gpointer>(OnMapEvent), data);
    guint32 timestamp = GDK_CURRENT_TIME;
#ifdef GDK_WINDOWING_X11
    GdkWindow* shown = gtk_widget_get_window(window);
    if (GDK_IS_X11_WINDOW(shown)) timestamp = gdk_x11_get_server_time(shown);
#endif
    gtk_window_present_with_time(GTK_WINDOW(window), timestamp);
    return FALSE;
}

// What only the window after the answer needs starts once the first box is on
// the screen, while the user reads it: SDL itself (its library is loaded
// then) and its video here, in the toolkit's loop on its own thread (SDL's X
// connection opened on another thread could wait for good on Xlib's lock while
// GTK holds a server grab), and the GL libraries on a helper thread; once they
// are in, SDL's own GL start in the loop again. Started before the box is on
// the screen, any of them would delay it.
gboolean LoadGlInTheLoop(gpointer) {
    EndIfTheBoxesDisplayHasGone();
    LoadGlForWindows();
    return G_SOURCE_REMOVE;
}

void OnGlLibrariesLoaded() { g_idle_add(LoadGlInTheLoop, nullptr); }

gboolean PrepareForTheAnswer(gpointer) {
    StartLoadingGl(OnGlLibrariesLoaded);
    StartVideo();
    return G_SOURCE_REMOVE;
}

// Runs after the box has drawn itself; the idle step comes after the paint.
gboolean OnDrawn(GtkWidget*, cairo_t*, gpointer) {
    static bool prepared = false;
    if (!prepared) g_idle_add(PrepareForTheAnswer, nullptr);
    prepared = true;
    return FALSE;
}

// Whether GTK can show icons at all. Its image loaders tell a picture's type
// by the shared MIME database; without it (or without the icon theme beside
// it, XDG_DATA_DIRS pointing elsewhere) every icon fails to load, and GTK
// then aborts on its own picture of a missing icon. Such a box is shown
// without icons instead.
bool IconsLoad() {
    static const guchar pngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    gchar* type = g_content_type_guess(nullptr, pngSignature, sizeof pngSignature, nullptr);
    bool recognised = g_content_type_is_a(type, "image/png");
    g_free(type);
    return recognised;
}

const char* IconNameOf(UINT flags) {
    switch (flags & MB_ICONMASK) {
    case MB_ICONERROR: return "dialog-error";
    case MB_ICONWARNING: return "dialog-warning";
    case MB_ICONQUESTION: return "dialog-question";
    case MB_ICONINFORMATION: return "dialog-information";
    default: return nullptr;
    }
}

GtkWidget* AddButton(GtkWidget* buttons, const char* mnemonicLabel, int answer, BoxRun* run) {
    GtkWidget* button = gtk_button_new_with_mnemonic(mnemonicLabel);
    gtk_widget_set_size_request(button, buttonMinimumWidth, -1);
    gtk_widget_set_can_default(button, TRUE);
    g_object_set_data(G_OBJECT(button), answerDataName, GINT_TO_POINTER(answer));
    g_signal_connect(button, "clicked", G_CALLBACK(OnButtonClicked), run);
    gtk_container_add(GTK_CONTAINER(buttons), button);
    return button;
}

// The title bar is drawn by the box itself, so that the caption is shown with
// no window manager too, and the box is always wide enough for all of it, as
// Windows widens a box to its caption. Only an OK box has a close button: a
// Yes/No box cannot be closed without an answer.
GtkWidget* MakeTitleBar(const char* caption, bool closable) {
    GtkWidget* bar = gtk_header_bar_new();
    GtkWidget* title = gtk_label_new(caption);
    gtk_style_context_add_class(gtk_widget_get_style_context(title), GTK_STYLE_CLASS_TITLE);
    gtk_header_bar_set_custom_title(GTK_HEADER_BAR(bar), title);
    gtk_header_bar_set_decoration_layout(GTK_HEADER_BAR(bar), ":close");
    // The close button is an icon too.
    gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(bar), closable && IconsLoad());
    return bar;
}

GtkWidget* MakeBox(const char* caption, const char* text, UINT flags, BoxRun* run) {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* box = GTK_WINDOW(window);
    gtk_window_set_titlebar(box, MakeTitleBar(caption, !run->yesNo));
    gtk_window_set_title(box, caption);
    gtk_window_set_type_hint(box, GDK_WINDOW_TYPE_HINT_DIALOG);
    gtk_window_set_modal(box, TRUE);
    gtk_window_set_resizable(box, FALSE);
    gtk_window_set_position(box, GTK_WIN_POS_CENTER);

    GtkWidget* layout = gtk_box_new(GTK_ORIENTATION_VERTICAL, boxBorder);
    gtk_container_set_border_width(GTK_CONTAINER(layout), boxBorder);
    gtk_container_add(GTK_CONTAINER(window), layout);

    GtkWidget* message = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, iconToTextSpacing);
    gtk_box_pack_start(GTK_BOX(layout), message, TRUE, TRUE, 0);
    const char* iconName = IconNameOf(flags);
    if (iconName != nullptr && IconsLoad()) {
        GtkWidget* icon = gtk_image_new_from_icon_name(iconName, GTK_ICON_SIZE_DIALOG);
        gtk_widget_set_valign(icon, GTK_ALIGN_START);
        gtk_box_pack_start(GTK_BOX(message), icon, FALSE, FALSE, 0);
    }
    // Plain text: neither markup nor mnemonics, as a Windows box shows it.
    GtkWidget* label = gtk_label_new(text);
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(label), textWrapCharacters);
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_widget_set_valign(label, GTK_ALIGN_CENTER);
    gtk_box_pack_start(GTK_BOX(message), label, TRUE, TRUE, 0);

    GtkWidget* buttons = gtk_button_box_new(GTK_ORIENTATION_HORIZONTAL);
    gtk_button_box_set_layout(GTK_BUTTON_BOX(buttons), GTK_BUTTONBOX_END);
    gtk_box_set_spacing(GTK_BOX(buttons), buttonSpacing);
    gtk_box_pack_end(GTK_BOX(layout), buttons, FALSE, FALSE, 0);
    // The first button is the default and has the focus.
    GtkWidget* first = run->yesNo ? AddButton(buttons, "_Yes", IDYES, run) : AddButton(buttons, "OK", IDOK, run);
    if (run->yesNo) AddButton(buttons, "_No", IDNO, run);
    gtk_widget_grab_default(first);
    gtk_widget_grab_focus(first);

    g_signal_connect(window, "key-press-event", G_CALLBACK(OnKeyPress), run);
    g_signal_connect(window, "delete-event", G_CALLBACK(OnDeleteEvent), run);
    g_signal_connect(window, "map-event", G_CALLBACK(OnMapEvent), run);
    g_signal_connect_after(window, "draw", G_CALLBACK(OnDrawn), nullptr);
    return window;
}

// Runs what GTK has queued, so that a closed box leaves the screen now rather
// than at the next box.
void FlushToolkit() {
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    gdk_display_flush(gdk_display_get_default());
}

}  // namespace

extern "C" int ShowToolkitMessageBox(const char* utf8Caption, const char* utf8Text, UINT flags) {
    if (!ToolkitReady()) return 0;
    BoxRun run = {(flags & MB_TYPEMASK) == MB_YESNO, 0, g_main_loop_new(nullptr, FALSE), false};
    GtkWidget* window = MakeBox(utf8Caption, utf8Text, flags, &run);
    QuitSignalWatch watch;
    WatchQuitSignals(&watch, &run);
    gtk_widget_show_all(window);
    g_main_loop_run(run.loop);
    EndQuitSignalWatch(&watch);
    gtk_widget_destroy(window);
    g_main_loop_unref(run.loop);
    FlushToolkit();
    // The GL libraries that started loading while the box was shown are in
    // before it returns: the window after it needs them, and a program that
    // ends instead must not run their destructors while they still load.
    WaitForGlLoader();
    // A quit signal ends the program at once, as it ends the scene.
    if (run.quitRequested) EndOnQuitRequest();
    return run.answer;
}
