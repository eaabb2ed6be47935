package androidx.core.view;

import androidx.core.graphics.Insets;
import java.util.HashMap;
import java.util.Map;

/** Stand-in for AndroidX's class: insets per type; a mask of types gives each side's largest. */
public class WindowInsetsCompat {
    /** Stand-in for AndroidX's class (its type bits). */
    public static final class Type {
        private Type() {}

        public static int statusBars() { return 1; }
        public static int navigationBars() { return 1 << 1; }
        public static int captionBar() { return 1 << 2; }
        public static int systemBars() { return statusBars() | navigationBars() | captionBar(); }
        public static int ime() { return 1 << 3; }
        public static int displayCutout() { return 1 << 7; }
    }

    /** Stand-in for AndroidX's builder. */
    public static final class Builder {
        private final Map<Integer, Insets> byType = new HashMap<>();

        public Builder setInsets(int typeMask, Insets insets) {
            for (int bit = 1; bit != 0; bit <<= 1) {
                if ((typeMask & bit) != 0) byType.put(bit, insets);
            }
            return this;
        }
        public WindowInsetsCompat build() { return new WindowInsetsCompat(new HashMap<>(byType)); }
    }

    private final Map<Integer, Insets> byType;

    private WindowInsetsCompat(Map<Integer, Insets> byType) { this.byType = byType; }

    public Insets getInsets(int typeMask) {
        Insets all = Insets.NONE;
        for (Map.Entry<Integer, Insets> e : byType.entrySet()) {
            if ((typeMask & e.getKey()) != 0) all = Insets.max(all, e.getValue());
        }
        return all;
    }
}
