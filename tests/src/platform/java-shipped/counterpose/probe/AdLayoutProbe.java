package counterpose.probe;

import android.view.View;
import android.widget.FrameLayout;
import androidx.core.graphics.Insets;
import androidx.core.view.ViewCompat;
import androidx.core.view.WindowInsetsCompat;
import io.ketu.Native.AdBridge;
import java.util.ArrayList;
import java.util.List;

/** Lays out a banner with the shipped AdBridge and reports its layout after each set of insets. */
public final class AdLayoutProbe {
    private AdLayoutProbe() {}

    /**
     * args: "TYPE L,T,R,B" (TYPE "bars" for the navigation bar, "status", "cutout" or "keyboard") gives
     * the window insets of a type; "apply" dispatches those given since the last. Lines: "params W H
     * gravity=G margins L,T,R,B" as laid out first and after each dispatch, the latter with "passed on"
     * when the insets went on unchanged (else "consumed").
     */
    public static String[] anchor(String[] args) {
        View banner = new View();
        FrameLayout.LayoutParams first = AdBridge.anchorToSafeBottom(banner);
        banner.setLayoutParams(first);  // as addContentView does
        List<String> lines = new ArrayList<>();
        lines.add(describe(banner));
        WindowInsetsCompat.Builder builder = new WindowInsetsCompat.Builder();
        for (String arg : args) {
            if (arg.equals("apply")) {
                WindowInsetsCompat insets = builder.build();
                WindowInsetsCompat passed = ViewCompat.dispatchApplyWindowInsets(banner, insets);
                lines.add(describe(banner) + (passed == insets ? " passed on" : " consumed"));
                builder = new WindowInsetsCompat.Builder();
                continue;
            }
            String[] parts = arg.split(" ");
            String[] n = parts[1].split(",");
            Insets insets = Insets.of(Integer.parseInt(n[0]), Integer.parseInt(n[1]), Integer.parseInt(n[2]),
                                      Integer.parseInt(n[3]));
            int type = parts[0].equals("bars")     ? WindowInsetsCompat.Type.navigationBars()
                       : parts[0].equals("status") ? WindowInsetsCompat.Type.statusBars()
                       : parts[0].equals("cutout") ? WindowInsetsCompat.Type.displayCutout()
                                                   : WindowInsetsCompat.Type.ime();
            builder.setInsets(type, insets);
        }
        return lines.toArray(new String[0]);
    }

    private static String describe(View banner) {
        FrameLayout.LayoutParams p = (FrameLayout.LayoutParams) banner.getLayoutParams();
        return "params " + p.width + " " + p.height + " gravity=" + p.gravity + " margins " + p.leftMargin + ","
            + p.topMargin + "," + p.rightMargin + "," + p.bottomMargin;
    }
}
