package androidx.core.view;

import android.view.View;
import java.util.Map;
import java.util.WeakHashMap;

/** Stand-in for AndroidX's class: keeps each view's insets listener; a dispatch calls it. */
public class ViewCompat {
    private static final Map<View, OnApplyWindowInsetsListener> listeners = new WeakHashMap<>();

    public static void setOnApplyWindowInsetsListener(View v, OnApplyWindowInsetsListener listener) {
        synchronized (listeners) {
            listeners.put(v, listener);
        }
    }
    public static WindowInsetsCompat dispatchApplyWindowInsets(View v, WindowInsetsCompat insets) {
        OnApplyWindowInsetsListener l;
        synchronized (listeners) {
            l = listeners.get(v);
        }
        return l == null ? insets : l.onApplyWindowInsets(v, insets);
    }
    public static void requestApplyInsets(View v) {}
    public static WindowInsetsCompat getRootWindowInsets(View v) { return null; }
}
