// tests/support/gtk_text.cpp -- measures texts with GTK's own fonts and layout
#include "tests/support/gtk_text.h"

#include <gtk/gtk.h>

#include <cstdlib>

namespace {

bool StartToolkit(const std::string& display) {
    static bool started = [&] {
        setenv("DISPLAY", display.c_str(), 1);
        // A private X server has no accessibility bus for GTK's bridge to join.
        setenv("NO_AT_BRIDGE", "1", 1);
        gtk_disable_setlocale();
        return gtk_init_check(nullptr, nullptr) != FALSE;
    }();
    return started;
}

}  // namespace

int DrawnTextWidth(const std::string& display, const std::string& utf8, TextPlace place) {
    if (!StartToolkit(display)) return 0;
    // The label takes its font from where it sits, so it is put there: in a
    // window, or as the title of a window's title bar.
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* label = gtk_label_new(nullptr);
    if (place == TextPlace::caption) {
        GtkWidget* bar = gtk_header_bar_new();
        gtk_style_context_add_class(gtk_widget_get_style_context(label), GTK_STYLE_CLASS_TITLE);
        gtk_header_bar_set_custom_title(GTK_HEADER_BAR(bar), label);
        gtk_window_set_titlebar(GTK_WINDOW(window), bar);
    } else {
        gtk_container_add(GTK_CONTAINER(window), label);
    }
    PangoLayout* layout = gtk_widget_create_pango_layout(label, utf8.c_str());
    PangoRectangle ink;
    pango_layout_get_pixel_extents(layout, &ink, nullptr);
    g_object_unref(layout);
    gtk_widget_destroy(window);
    return ink.width;
}
