package org.libsdl.app;

import android.app.Activity;
import android.os.Bundle;
import android.view.ViewGroup;

/**
 * Stand-in for SDL2's activity (android-project/app/src/main/java/org/libsdl/app in SDL's source
 * release), with only the members the game's activity overrides; the phone build uses the real one.
 */
public class SDLActivity extends Activity {
    /** SDL's root layout, holding the game's surface. */
    protected static ViewGroup mLayout;

    @Override
    protected void onCreate(Bundle savedInstanceState) {}
    protected void onPause() {}
    protected void onResume() {}
    protected void onDestroy() {}
    protected String[] getLibraries() { throw new RuntimeException("Stub!"); }
    protected String[] getArguments() { throw new RuntimeException("Stub!"); }
}
