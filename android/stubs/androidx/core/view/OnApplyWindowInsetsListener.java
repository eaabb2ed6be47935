package androidx.core.view;

import android.view.View;

/** Stand-in for AndroidX's interface. */
public interface OnApplyWindowInsetsListener {
    WindowInsetsCompat onApplyWindowInsets(View v, WindowInsetsCompat insets);
}
