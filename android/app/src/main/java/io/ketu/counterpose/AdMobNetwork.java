package io.ketu.counterpose;

import android.app.Activity;
import android.util.DisplayMetrics;
import androidx.core.graphics.Insets;
import com.google.android.gms.ads.AdError;
import com.google.android.gms.ads.AdListener;
import com.google.android.gms.ads.AdRequest;
import com.google.android.gms.ads.AdSize;
import com.google.android.gms.ads.AdView;
import com.google.android.gms.ads.FullScreenContentCallback;
import com.google.android.gms.ads.LoadAdError;
import com.google.android.gms.ads.MobileAds;
import com.google.android.gms.ads.OnPaidEventListener;
import com.google.android.gms.ads.RequestConfiguration;
import com.google.android.gms.ads.appopen.AppOpenAd;
import com.google.android.gms.ads.interstitial.InterstitialAd;
import com.google.android.gms.ads.interstitial.InterstitialAdLoadCallback;
import com.google.android.gms.ads.rewarded.RewardedAd;
import com.google.android.gms.ads.rewarded.RewardedAdLoadCallback;
import com.google.android.play.core.review.ReviewInfo;
import com.google.android.play.core.review.ReviewManager;
import com.google.android.play.core.review.ReviewManagerFactory;
import io.ketu.Native.AdBridge;
import java.util.Map;
import java.util.UUID;
import java.util.concurrent.ConcurrentHashMap;

/**
 * The ad network behind AdBridge: Google Mobile Ads for the four formats and Play's in-app review flow.
 * Only the phone build compiles it (it needs both SDKs); AdBridge finds it by name. Every SDK call runs
 * on the UI thread, every result goes back through AdBridge.onAdEvent.
 */
public final class AdMobNetwork implements AdBridge.Network {
    private final Map<Integer, Object> ads = new ConcurrentHashMap<>();  // AdView or a loaded full-screen ad
    private final Map<String, ReviewInfo> reviews = new ConcurrentHashMap<>();

    private static void event(int handle, String name) { AdBridge.onAdEvent(handle, name, 0, "", "", 0); }

    private static void failed(int handle, String name, AdError e) {
        AdBridge.onAdEvent(handle, name, e.getCode(), e.getMessage(), "", 0);
    }

    private static OnPaidEventListener paid(int handle) {
        return v -> AdBridge.onAdEvent(handle, "paid", 0, "", v.getCurrencyCode(), v.getValueMicros());
    }

    private static FullScreenContentCallback fullScreen(int handle) {
        return new FullScreenContentCallback() {
            @Override public void onAdShowedFullScreenContent() { event(handle, "opening"); }
            @Override public void onAdDismissedFullScreenContent() { event(handle, "closed"); }
            @Override public void onAdFailedToShowFullScreenContent(AdError e) { failed(handle, "failedToShow", e); }
            @Override public void onAdImpression() { event(handle, "impression"); }
        };
    }

    @Override
    public void initialize(Activity activity, boolean childDirected) {
        activity.runOnUiThread(() -> {
            MobileAds.setRequestConfiguration(new RequestConfiguration.Builder()
                .setTagForChildDirectedTreatment(childDirected
                    ? RequestConfiguration.TAG_FOR_CHILD_DIRECTED_TREATMENT_TRUE
                    : RequestConfiguration.TAG_FOR_CHILD_DIRECTED_TREATMENT_UNSPECIFIED)
                .build());
            MobileAds.initialize(activity, status -> event(0, "initialized"));
        });
    }

    @Override
    public void load(Activity activity, int handle, String format, String unitId) {
        activity.runOnUiThread(() -> {
            AdRequest request = new AdRequest.Builder().build();
            switch (format) {
                case "banner": {
                    AdView view = new AdView(activity);
                    view.setAdUnitId(unitId);
                    // As wide as the safe area: the banner sits inside it (AdBridge.anchorToSafeBottom).
                    Insets safe = AdBridge.safeInsets(activity.getWindow().getDecorView());
                    DisplayMetrics metrics = activity.getResources().getDisplayMetrics();
                    view.setAdSize(AdSize.getCurrentOrientationAnchoredAdaptiveBannerAdSize(activity,
                        (int) ((metrics.widthPixels - safe.left - safe.right) / metrics.density)));
                    view.setAdListener(new AdListener() {
                        @Override public void onAdLoaded() { event(handle, "loaded"); }
                        @Override public void onAdFailedToLoad(LoadAdError e) { failed(handle, "failedToLoad", e); }
                        @Override public void onAdOpened() { event(handle, "opening"); }
                        @Override public void onAdClosed() { event(handle, "closed"); }
                    });
                    view.setOnPaidEventListener(paid(handle));
                    activity.addContentView(view, AdBridge.anchorToSafeBottom(view));
                    ads.put(handle, view);
                    view.loadAd(request);
                    break;
                }
                case "interstitial":
                    InterstitialAd.load(activity, unitId, request, new InterstitialAdLoadCallback() {
                        @Override public void onAdLoaded(InterstitialAd ad) {
                            ad.setFullScreenContentCallback(fullScreen(handle));
                            ad.setOnPaidEventListener(paid(handle));
                            ads.put(handle, ad);
                            event(handle, "loaded");
                        }
                        @Override public void onAdFailedToLoad(LoadAdError e) { failed(handle, "failedToLoad", e); }
                    });
                    break;
                case "rewarded":
                    RewardedAd.load(activity, unitId, request, new RewardedAdLoadCallback() {
                        @Override public void onAdLoaded(RewardedAd ad) {
                            ad.setFullScreenContentCallback(fullScreen(handle));
                            ad.setOnPaidEventListener(paid(handle));
                            ads.put(handle, ad);
                            event(handle, "loaded");
                        }
                        @Override public void onAdFailedToLoad(LoadAdError e) { failed(handle, "failedToLoad", e); }
                    });
                    break;
                case "appOpen":
                    AppOpenAd.load(activity, unitId, request, new AppOpenAd.AppOpenAdLoadCallback() {
                        @Override public void onAdLoaded(AppOpenAd ad) {
                            ad.setFullScreenContentCallback(fullScreen(handle));
                            ad.setOnPaidEventListener(paid(handle));
                            ads.put(handle, ad);
                            event(handle, "loaded");
                        }
                        @Override public void onAdFailedToLoad(LoadAdError e) { failed(handle, "failedToLoad", e); }
                    });
                    break;
                default:
                    AdBridge.onAdEvent(handle, "failedToLoad", 0, "unknown format " + format, "", 0);
            }
        });
    }

    @Override
    public boolean isLoaded(int handle) {
        Object ad = ads.get(handle);
        return ad != null && !(ad instanceof AdView);
    }

    @Override
    public void show(Activity activity, int handle) {
        activity.runOnUiThread(() -> {
            // A full-screen ad shows once; the game loads the next one itself.
            Object ad = ads.remove(handle);
            if (ad instanceof InterstitialAd) ((InterstitialAd) ad).show(activity);
            else if (ad instanceof RewardedAd) ((RewardedAd) ad).show(activity, reward -> event(handle, "earnedReward"));
            else if (ad instanceof AppOpenAd) ((AppOpenAd) ad).show(activity);
            else AdBridge.onAdEvent(handle, "failedToShow", 0, "not loaded", "", 0);
        });
    }

    @Override
    public void destroy(int handle) {
        Object ad = ads.remove(handle);
        if (ad instanceof AdView) {
            AdView view = (AdView) ad;
            view.post(() -> {
                if (view.getParent() instanceof android.view.ViewGroup) ((android.view.ViewGroup) view.getParent()).removeView(view);
                view.destroy();
            });
        }
    }

    @Override
    public void requestReview(Activity activity) {
        ReviewManager manager = ReviewManagerFactory.create(activity);
        manager.requestReviewFlow().addOnCompleteListener(task -> {
            if (!task.isSuccessful()) {
                Exception e = task.getException();
                AdBridge.onAdEvent(0, "reviewInfoFailed", 0, e == null ? "UNKNOWN" : e.getMessage(), "", 0);
                return;
            }
            String token = UUID.randomUUID().toString();
            reviews.put(token, task.getResult());
            AdBridge.onAdEvent(0, "reviewInfo", 0, token, "", 0);
        });
    }

    @Override
    public void launchReview(Activity activity, String token) {
        ReviewInfo info = reviews.remove(token);
        if (info == null) {
            AdBridge.onAdEvent(0, "reviewFailed", 0, "NO_REVIEW_INFO", "", 0);
            return;
        }
        ReviewManagerFactory.create(activity).launchReviewFlow(activity, info).addOnCompleteListener(task -> {
            if (task.isSuccessful()) event(0, "reviewDone");
            else AdBridge.onAdEvent(0, "reviewFailed", 0, "LAUNCH_FAILED", "", 0);
        });
    }
}
