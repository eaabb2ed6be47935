package io.ketu.Native;

import android.app.Activity;
import android.os.Bundle;
import android.system.ErrnoException;
import android.system.Os;
import android.util.Log;
import androidx.core.graphics.Insets;
import androidx.core.view.ViewCompat;
import androidx.core.view.WindowInsetsCompat;
import org.libsdl.app.SDLActivity;

/**
 * The app's activity: SDL's, which owns the game's GL surface, input and main thread. It publishes
 * itself in {@link #currentActivity}, where the game's bridge reads it once, on its first call into the
 * plug-in, and starts the game with its data folder in the app's internal storage and its assets read
 * from the package itself (the APK is the zip archive the game's asset file system reads).
 *
 * Pause and resume need nothing here: SDL turns onPause/onResume and the window focus into the events
 * the game's window maps to its pause hook (a resume logs in again and may show an app-open ad).
 */
public class GamePlayer extends SDLActivity {
    public static Activity currentActivity;

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        currentActivity = this;
        // Clips the video decoder opens as files are extracted under the temporary folder: the cache.
        try {
            Os.setenv("TMPDIR", getCacheDir().getAbsolutePath(), true);
        } catch (ErrnoException e) {
            Log.w("Counterpose", "TMPDIR: " + e.getMessage());
        }
        super.onCreate(savedInstanceState);
        // The game keeps its controls clear of the system bars and the display cutout: it learns their
        // insets from SDL's layout, which then lays out as before (the insets are passed on).
        if (mLayout != null) {
            ViewCompat.setOnApplyWindowInsetsListener(mLayout, (view, insets) -> {
                Insets safe = insets.getInsets(WindowInsetsCompat.Type.systemBars() | WindowInsetsCompat.Type.displayCutout());
                reportSafeInsets(safe);
                return insets;
            });
            ViewCompat.requestApplyInsets(mLayout);
        }
    }

    static void reportSafeInsets(Insets safe) {
        try {
            nativeSafeInsets(safe.left, safe.top, safe.right, safe.bottom);
        } catch (UnsatisfiedLinkError notLoaded) {
            Log.w("Counterpose", "safe area before the game was loaded: " + notLoaded.getMessage());
        }
    }

    /** Pixels the system bars and the cutout take from each side of the game's surface. */
    private static native void nativeSafeInsets(int left, int top, int right, int bottom);

    /** The native libraries SDL loads, in order; the game is libcounterpose.so. */
    @Override
    protected String[] getLibraries() {
        return new String[] {"c++_shared", "SDL2", "counterpose"};
    }

    /** The game's command line. */
    @Override
    protected String[] getArguments() {
        return new String[] {"--data-dir", getFilesDir().getAbsolutePath(),
                             "--assets", getApplicationInfo().sourceDir + "!/assets"};
    }
}
