package io.ketu.Native;

import android.app.Activity;
import android.util.Log;
import android.view.Gravity;
import android.view.View;
import android.view.ViewGroup;
import android.widget.FrameLayout;
import androidx.core.graphics.Insets;
import androidx.core.view.ViewCompat;
import androidx.core.view.WindowInsetsCompat;

/**
 * The Java half of the game's ad SDK binding (engine/ads/android/JniAdSdk.cpp is the other): the game
 * calls these static methods through JNI; every result comes back through {@link #onAdEvent}, on any
 * thread, and the native side queues it for the game's main thread.
 *
 * Each ad object the game makes has a handle (a positive int) chosen by the native side; handle 0 stands
 * for the SDK itself (initialisation, the review flow). Events: "loaded", "failedToLoad", "opening",
 * "closed", "earnedReward", "impression", "paid" (currency and value in micros), "failedToShow",
 * "initialized", "reviewInfo" (message: the token), "reviewInfoFailed", "reviewDone", "reviewFailed".
 *
 * The network behind it is {@link Network}: the app's build puts the ad network's implementation in the
 * class named by {@link #NETWORK_CLASS} (AdMobNetwork, over Google Mobile Ads and Play's review flow);
 * without it every load fails with code 3 "No ad network", as a network without fill would.
 */
public final class AdBridge {
    private static final String TAG = "Counterpose";
    static final String NETWORK_CLASS = "io.ketu.counterpose.AdMobNetwork";

    /** An ad network and review flow. Calls come from the game's thread; run UI work on the UI thread. */
    public interface Network {
        void initialize(Activity activity, boolean childDirected);
        void load(Activity activity, int handle, String format, String unitId);
        boolean isLoaded(int handle);
        void show(Activity activity, int handle);
        void destroy(int handle);
        void requestReview(Activity activity);
        void launchReview(Activity activity, String token);
    }

    /** Reports an event of ad `handle` to the game; any thread. */
    public static native void onAdEvent(int handle, String event, int code, String message, String currency,
                                        long valueMicros);

    private static volatile Network network;

    private AdBridge() {}

    public static void setNetwork(Network n) { network = n; }

    private static Network network() {
        Network n = network;
        if (n != null) return n;
        try {
            n = (Network) Class.forName(NETWORK_CLASS).getDeclaredConstructor().newInstance();
        } catch (ReflectiveOperationException | ClassCastException e) {
            Log.w(TAG, "no ad network: " + e);
            n = new NoNetwork();
        }
        network = n;
        return n;
    }

    public static void initialize(Activity activity, boolean childDirected) {
        network().initialize(activity, childDirected);
    }

    /** format: "banner", "interstitial", "rewarded" or "appOpen". */
    public static void load(Activity activity, int handle, String format, String unitId) {
        network().load(activity, handle, format, unitId);
    }

    public static boolean isLoaded(int handle) { return network().isLoaded(handle); }

    public static void show(Activity activity, int handle) { network().show(activity, handle); }

    public static void destroy(int handle) { network().destroy(handle); }

    public static void requestReview(Activity activity) { network().requestReview(activity); }

    public static void launchReview(Activity activity, String token) { network().launchReview(activity, token); }

    /** What a banner keeps clear of: the system bars (the gesture or navigation bar) and the display cutout. */
    static int safeInsetTypes() {
        return WindowInsetsCompat.Type.systemBars() | WindowInsetsCompat.Type.displayCutout();
    }

    /** The window's safe insets as far as `root` (the decor view) knows them yet; none before it is laid out. */
    public static Insets safeInsets(View root) {
        WindowInsetsCompat insets = ViewCompat.getRootWindowInsets(root);
        return insets == null ? Insets.NONE : insets.getInsets(safeInsetTypes());
    }

    /**
     * The layout of a banner in the activity's content: on the bottom edge of the safe area and across
     * its width, as the game draws its own (the game's bottom buttons are laid out above it). The
     * insets are followed as they change (bars shown or hidden, a new cutout side) and passed on
     * untouched to the game's surface.
     */
    public static FrameLayout.LayoutParams anchorToSafeBottom(View banner) {
        FrameLayout.LayoutParams params = new FrameLayout.LayoutParams(ViewGroup.LayoutParams.MATCH_PARENT,
            ViewGroup.LayoutParams.WRAP_CONTENT, Gravity.BOTTOM | Gravity.CENTER_HORIZONTAL);
        ViewCompat.setOnApplyWindowInsetsListener(banner, (view, insets) -> {
            Insets safe = insets.getInsets(safeInsetTypes());
            ViewGroup.LayoutParams current = view.getLayoutParams();
            if (current instanceof FrameLayout.LayoutParams) {
                FrameLayout.LayoutParams p = (FrameLayout.LayoutParams) current;
                p.leftMargin = safe.left;
                p.rightMargin = safe.right;
                p.bottomMargin = safe.bottom;
                view.setLayoutParams(p);
            }
            return insets;
        });
        ViewCompat.requestApplyInsets(banner);
        return params;
    }

    /** What stands in when the build has no ad network: ready at once, never any fill. */
    static final class NoNetwork implements Network {
        @Override
        public void initialize(Activity activity, boolean childDirected) { onAdEvent(0, "initialized", 0, "", "", 0); }
        @Override
        public void load(Activity activity, int handle, String format, String unitId) {
            onAdEvent(handle, "failedToLoad", 3, "No ad network", "", 0);
        }
        @Override
        public boolean isLoaded(int handle) { return false; }
        @Override
        public void show(Activity activity, int handle) { onAdEvent(handle, "failedToShow", 3, "No ad loaded", "", 0); }
        @Override
        public void destroy(int handle) {}
        @Override
        public void requestReview(Activity activity) { onAdEvent(0, "reviewInfoFailed", 0, "NO_NETWORK", "", 0); }
        @Override
        public void launchReview(Activity activity, String token) { onAdEvent(0, "reviewFailed", 0, "NO_NETWORK", "", 0); }
    }
}
