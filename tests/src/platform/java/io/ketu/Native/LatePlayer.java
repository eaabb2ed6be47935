package io.ketu.Native;

import android.app.Activity;

/** A player class whose activity is published only when the test says so. */
public final class LatePlayer {
    public static Activity currentActivity;

    private LatePlayer() {}

    public static void publish() { currentActivity = GamePlayer.currentActivity; }
}
