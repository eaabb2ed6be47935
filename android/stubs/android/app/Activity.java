package android.app;

import android.content.Context;
import android.os.Bundle;

/** Stand-in for the Android SDK class (whose real parents lie between it and Context). */
public class Activity extends Context {
    public Activity() {}

    protected void onCreate(Bundle savedInstanceState) {}
    public final void runOnUiThread(Runnable action) { throw new RuntimeException("Stub!"); }
}
