package android.content;

import android.net.Uri;

/** Stand-in for the Android SDK class: one item, as the methods used make it. */
public class ClipData {
    /** Stand-in for the SDK's item. */
    public static class Item {
        private final CharSequence text;
        private final Uri uri;

        Item(CharSequence text, Uri uri) {
            this.text = text;
            this.uri = uri;
        }

        public CharSequence getText() { return text; }
        public Uri getUri() { return uri; }
    }

    private final Item item;

    private ClipData(Item item) { this.item = item; }

    public static ClipData newPlainText(CharSequence label, CharSequence text) { return new ClipData(new Item(text, null)); }
    public static ClipData newRawUri(CharSequence label, Uri uri) { return new ClipData(new Item(null, uri)); }

    public int getItemCount() { return 1; }
    public Item getItemAt(int index) {
        if (index != 0) throw new IndexOutOfBoundsException("item " + index);
        return item;
    }
}
