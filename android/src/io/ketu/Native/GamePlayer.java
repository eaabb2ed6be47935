package io.ketu.Native;

import android.app.Activity;
import android.os.Bundle;

/**
 * The app's activity. It publishes itself in {@link #currentActivity}, where the game's bridge reads it
 * once, on its first call into the plug-in.
 */
public class GamePlayer extends Activity {
    public static Activity currentActivity;

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        super.onCreate(savedInstanceState);
        currentActivity = this;
    }
}
