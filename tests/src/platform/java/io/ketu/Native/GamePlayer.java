package io.ketu.Native;

import android.app.Activity;

/** Stands in for the app's activity class: the field the bridge reads, holding a test activity. */
public final class GamePlayer {
    public static Activity currentActivity = new Activity();

    private GamePlayer() {}
}
