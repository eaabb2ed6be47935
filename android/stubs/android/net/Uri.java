package android.net;

import android.os.Parcelable;

/** Stand-in for the Android SDK class: holds the address it was parsed from. */
public abstract class Uri implements Parcelable {
    public static Uri parse(String uriString) { return new StringUri(uriString); }

    public abstract String getScheme();
    public abstract String getAuthority();

    private static final class StringUri extends Uri {
        private final String text;

        StringUri(String text) { this.text = text; }

        @Override
        public String getScheme() {
            int colon = text.indexOf(':');
            return colon < 0 ? null : text.substring(0, colon);
        }

        @Override
        public String getAuthority() {
            int start = text.indexOf("://");
            if (start < 0) return null;
            int end = text.indexOf('/', start + 3);
            return text.substring(start + 3, end < 0 ? text.length() : end);
        }

        @Override
        public String toString() { return text; }
    }
}
