package androidx.core.content;

import android.content.Context;
import android.net.Uri;
import java.io.File;

/**
 * Stand-in for AndroidX's class. The real one maps the file onto a root of the provider's paths
 * resource (and throws when none holds it); this one only builds content://AUTHORITY/PATH from the
 * file's path, so a test can see which authority and file it was given.
 */
public class FileProvider {
    public static Uri getUriForFile(Context context, String authority, File file) {
        if (context == null || authority == null || file == null) throw new IllegalArgumentException("null argument");
        return Uri.parse("content://" + authority + file.getPath());
    }
}
