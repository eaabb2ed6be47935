package android.widget;

import android.view.ViewGroup;

/** Stand-in for the Android SDK class: only its layout parameters. */
public class FrameLayout extends ViewGroup {
    /** Stand-in for the SDK's class. */
    public static class LayoutParams extends ViewGroup.MarginLayoutParams {
        public int gravity;

        public LayoutParams(int width, int height, int gravity) {
            super(width, height);
            this.gravity = gravity;
        }
    }
}
